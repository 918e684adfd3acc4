// A client of a bazgrd room for the editors: it joins with a nick and a
// password, keeps the room's document and the last seq it has, resumes
// after a drop (the changes made meanwhile wait and go after it), and hands
// its owner every message it gets, typed. Never blocks: poll it from the
// idle wait.
#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "protocol.h"
#include "room_state.h"
#include "ws_link.h"

struct CollabOptions {
  std::string url;  // ws://HOST:PORT/ROOM or wss://...
  std::optional<std::string> nick;  // none: a viewer
  std::string group;
  std::string password;
  LinkOptions link;
};

enum class CollabState { CONNECTING, JOINED, RECONNECTING, REFUSED };

class CollabClient {
 public:
  // A bad url is a std::invalid_argument.
  explicit CollabClient(CollabOptions options);

  // A change of the document: sent now, or when the link is back. The
  // document here changes only as the server's order says.
  void send_change(const RoomEdit& edit);
  // Cursors, chat, status: sent when joined, else left out.
  void send(const Message& message);

  // What came since the last call, reconnecting when it is time; without
  // waiting. Changes are already applied to doc() when they are handed on.
  std::vector<Message> poll();
  // The same, waiting up to timeout for something to come.
  std::vector<Message> wait(std::chrono::milliseconds timeout);

  CollabState state() const { return state_; }
  const ArtPiece& doc() const { return doc_; }
  std::uint64_t last_seq() const { return last_seq_; }
  int id() const { return id_; }
  // Why the last link ended or the server refused.
  const std::string& why() const { return why_; }
  // Changes not yet in the server's order as this client knows it.
  std::size_t waiting_changes() const { return unconfirmed_.size() + queued_.size(); }
  // Ends the link cleanly.
  void leave();

 private:
  void connect();
  std::vector<Message> handle(std::vector<LinkEvent> events);
  void take(const std::string& frame, std::vector<Message>& out);
  void take_change(const Change& change);
  void resend_waiting();

  CollabOptions options_;
  WsUrl url_;
  std::unique_ptr<WsLink> link_;
  CollabState state_ = CollabState::CONNECTING;
  ArtPiece doc_;
  bool has_doc_ = false;
  std::uint64_t last_seq_ = 0;
  std::uint64_t resumed_to_ = 0;  // the Welcome's seq: changes up to it are what was missed
  bool resending_due_ = false;
  int id_ = 0;
  std::vector<int> own_ids_;
  std::deque<RoomEdit> unconfirmed_;  // sent, not yet seen back
  std::deque<RoomEdit> queued_;       // waiting for the link
  std::string why_;
  std::chrono::steady_clock::time_point retry_at_;
  std::chrono::milliseconds backoff_{200};
};
