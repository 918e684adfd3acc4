// A WebSocket client link (ws:// or wss://) that never blocks its owner:
// it connects, sends the frames it is given (queued until it is open) and
// hands back what came, each time it is polled. Boost stays behind it.
#pragma once
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct WsUrl {
  bool tls = false;
  std::string host;
  std::string port;
  std::string path = "/";
};

// ws://HOST[:PORT][/PATH] or wss://...; nothing for any other text.
std::optional<WsUrl> parse_ws_url(const std::string& url);

struct LinkEvent {
  enum class Kind { OPENED, TEXT, CLOSED };
  Kind kind = Kind::TEXT;
  std::string text;  // a frame, or why the link closed
};

struct LinkOptions {
  std::string origin;   // sent as Origin when not empty, as a browser would
  std::string ca_file;  // wss://: the certificates to trust; empty: the system's
};

class WsLink {
 public:
  WsLink(const WsUrl& url, const LinkOptions& options);
  ~WsLink();
  WsLink(const WsLink&) = delete;
  WsLink& operator=(const WsLink&) = delete;

  // A text frame, sent once the link is open.
  void send(std::string text);
  // What happened since the last call, without waiting.
  std::vector<LinkEvent> poll();
  // The same, waiting up to timeout for the first event.
  std::vector<LinkEvent> wait(std::chrono::milliseconds timeout);
  // Waits up to timeout until every frame given is written (or the link is
  // closed); what comes meanwhile waits for the next poll.
  void flush(std::chrono::milliseconds timeout);
  bool closed() const;
  // A clean close (the close handshake, waited for up to a second).
  void close();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};
