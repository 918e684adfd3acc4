// What the server's tests drive bazgrd with: the real program started in a
// folder of its own on a loopback port, a client that speaks the protocol
// frame by frame (as the peer's clients do), and plain HTTP requests.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol.h"
#include "ws_link.h"

using namespace std::chrono_literals;

// A free loopback port, for a server that must come back on the same one.
std::uint16_t free_port();

class Bazgrd {
 public:
  // Started at once with --listen 127.0.0.1:PORT (a free one when 0) and
  // --data in its folder, then the arguments.
  explicit Bazgrd(std::vector<std::string> arguments = {}, std::uint16_t port = 0);
  ~Bazgrd();
  Bazgrd(const Bazgrd&) = delete;
  Bazgrd& operator=(const Bazgrd&) = delete;

  // Started again on the same port and database.
  void start();
  // SIGKILL, at once.
  void kill_hard();
  // SIGTERM; the exit code.
  int stop();
  bool running() const { return pid_ > 0; }

  std::uint16_t port() const { return port_; }
  std::string url(const std::string& path = "/") const;
  const std::string& folder() const { return folder_; }
  // Everything it logged, over all its starts.
  std::string log() const;

 private:
  std::vector<std::string> arguments_;
  std::uint16_t port_;
  std::string folder_;
  pid_t pid_ = -1;
  int starts_ = 0;
};

// One client, frame by frame: what it sends is sent as it is, and what it
// gets is read with the client's reader.
class TestClient {
 public:
  explicit TestClient(const std::string& url, const LinkOptions& options = {});
  // Sent before it returns.
  void send(const std::string& frame) {
    link_.send(frame);
    link_.flush(5s);
  }
  void send(const Message& message) { send(write_message(message)); }
  // The next message, or nothing within the time.
  std::optional<Message> next(std::chrono::milliseconds timeout = 5s);
  // The next message of the type, the others before it passed over.
  template <class Type>
  std::optional<Type> next_of(std::chrono::milliseconds timeout = 5s) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      std::optional<Message> message =
          next(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
      if (!message) break;
      if (Type* wanted = std::get_if<Type>(&*message)) return *wanted;
    }
    return std::nullopt;
  }
  // The link ended within the time (its reason in why()).
  bool closed_within(std::chrono::milliseconds timeout);
  const std::string& why() const { return why_; }
  // Frames that did not read as server messages.
  const std::vector<std::string>& unread() const { return unread_; }

 private:
  WsLink link_;
  std::vector<LinkEvent> waiting_;
  std::vector<std::string> unread_;
  std::string why_;
  bool closed_ = false;
};

// Joins the room with the nick (none: a viewer); the Welcome, or nothing.
std::optional<Welcome> join(TestClient& client, std::optional<std::string> nick, const std::string& password = "",
                            std::optional<std::uint64_t> resume_seq = std::nullopt);

// GET path from the server: the status and the body.
std::pair<int, std::string> http_get(std::uint16_t port, const std::string& path);
// The room's piece as the server serves it over HTTP, read back; throws
// where the server does not serve it.
ArtPiece served_piece(const Bazgrd& server, const std::string& room = "default");

// A draw of one cell, as a client sends it.
Change draw_change(int x, int y, std::uint16_t code, std::uint8_t fg = 7, std::uint8_t bg = 0,
                   std::optional<std::uint64_t> undo_of = std::nullopt);
