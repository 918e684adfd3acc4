/*
 * Keeps one client's copy of a room's document in step with the server over a link that may drop.
 * An edit goes out through send_change but touches the document only when the server sends it back
 * as a Change, numbered by seq; until then it waits in unconfirmed_ or queued_. Polling drives
 * everything: poll and wait pass link events to handle, which gives each text frame to take and
 * sets the retry time when the link closes. After a reconnect the waiting edits go out again once
 * the missed changes are in.
 */
#include "collab_client.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace {
constexpr std::chrono::milliseconds FIRST_BACKOFF{200};
constexpr std::chrono::milliseconds LAST_BACKOFF{5000};
}  // namespace

CollabClient::CollabClient(CollabOptions options) : options_(std::move(options)) {
  std::optional<WsUrl> url = parse_ws_url(options_.url);
  if (!url) throw std::invalid_argument("not a ws:// or wss:// address: " + options_.url);
  url_ = *url;
  connect();
}

// Leaves state_ alone: it becomes JOINED only when a Welcome arrives. A seq is sent only with a
// document in hand, since a resume needs something to build on.
void CollabClient::connect() {
  link_ = std::make_unique<WsLink>(url_, options_.link);
  Hello hello{options_.nick, options_.group, options_.password, std::nullopt};
  if (has_doc_) hello.resume_seq = last_seq_;
  link_->send(write_message(hello));
}

void CollabClient::send_change(const RoomEdit& edit) {
  // While missed changes are still coming in, new edits queue behind the older ones so that their
  // order holds.
  if (state_ != CollabState::JOINED || resending_due_) {
    queued_.push_back(edit);
    return;
  }
  link_->send(write_message(Change{id_, 0, edit}));
  unconfirmed_.push_back(edit);
}

void CollabClient::send(const Message& message) {
  if (state_ == CollabState::JOINED) link_->send(write_message(message));
}

void CollabClient::resend_waiting() {
  // Cleared first, or send_change would put each edit straight back into queued_.
  resending_due_ = false;
  std::deque<RoomEdit> all = std::move(unconfirmed_);
  all.insert(all.end(), queued_.begin(), queued_.end());
  queued_.clear();
  unconfirmed_.clear();
  for (const RoomEdit& edit : all) send_change(edit);
}

void CollabClient::take_change(const Change& change) {
  if (has_doc_ && change.seq <= last_seq_) return;  // had it already
  apply_to_doc(doc_, change.edit);
  last_seq_ = change.seq;
  // Ids of earlier links count too: an edit sent before a drop can come back after it under the
  // old id, and must then not be sent again.
  bool own = std::find(own_ids_.begin(), own_ids_.end(), change.id) != own_ids_.end();
  if (own && !unconfirmed_.empty() && unconfirmed_.front() == change.edit) unconfirmed_.pop_front();
  if (resending_due_ && last_seq_ >= resumed_to_) resend_waiting();
}

void CollabClient::take(const std::string& frame, std::vector<Message>& out) {
  // Before the first document the widest bounds apply, so that no valid frame is refused for its
  // size or colours.
  RoomBounds bounds = has_doc_ ? bounds_of(doc_) : RoomBounds{MAX_CANVAS_COLUMNS, MAX_CANVAS_ROWS, true};
  auto read = read_server_message(frame, bounds);
  Message* message = std::get_if<Message>(&read);
  if (!message) return;  // nothing the server should send; left out
  if (const Welcome* welcome = std::get_if<Welcome>(message)) {
    id_ = welcome->id;
    own_ids_.push_back(id_);
    state_ = CollabState::JOINED;
    backoff_ = FIRST_BACKOFF;
    if (welcome->doc) {
      // A whole document: whatever was in flight may or may not be in it,
      // and drawing a cell again as it is changes nothing.
      doc_ = *welcome->doc;
      has_doc_ = true;
      last_seq_ = welcome->seq;
      resend_waiting();
    } else {
      // With last_seq_ at 40 and a Welcome at 43, changes 41 to 43 come first and the resend
      // follows 43. If nothing was missed, it happens at once.
      resumed_to_ = welcome->seq;
      resending_due_ = true;
      if (last_seq_ >= resumed_to_) resend_waiting();
    }
  } else if (const Refused* refused = std::get_if<Refused>(message)) {
    state_ = CollabState::REFUSED;
    why_ = refused->reason;
  } else if (const Change* change = std::get_if<Change>(message)) {
    take_change(*change);
  } else if (std::holds_alternative<ErrorReply>(*message)) {
    // The server answers this client's changes in the order they went.
    if (!unconfirmed_.empty()) unconfirmed_.pop_front();
  }
  out.push_back(std::move(*message));
}

std::vector<Message> CollabClient::handle(std::vector<LinkEvent> events) {
  std::vector<Message> out;
  for (const LinkEvent& event : events) {
    if (event.kind == LinkEvent::Kind::TEXT) {
      take(event.text, out);
    } else if (event.kind == LinkEvent::Kind::CLOSED) {
      // A refusal is final, and its reason is not overwritten by the text of the close that
      // follows.
      if (state_ != CollabState::REFUSED) {
        state_ = CollabState::RECONNECTING;
        why_ = event.text;
      }
      retry_at_ = std::chrono::steady_clock::now() + backoff_;
      // Waits run 200, 400, 800, 1600, 3200, then 5000 ms, until a Welcome resets them.
      backoff_ = std::min(backoff_ * 2, LAST_BACKOFF);
    }
  }
  return out;
}

std::vector<Message> CollabClient::poll() {
  if (link_->closed() && state_ != CollabState::REFUSED && std::chrono::steady_clock::now() >= retry_at_) connect();
  return handle(link_->poll());
}

std::vector<Message> CollabClient::wait(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    std::vector<Message> out = poll();
    auto now = std::chrono::steady_clock::now();
    if (!out.empty() || now >= deadline) return out;
    auto until = link_->closed() ? std::min(deadline, retry_at_) : deadline;
    if (link_->closed()) {
      if (state_ == CollabState::REFUSED) return out;
      std::this_thread::sleep_until(until);
      continue;
    }
    // The cast rounds down, so the extra millisecond keeps a remainder below one from becoming a
    // wait of zero and a busy loop.
    out = handle(link_->wait(std::chrono::duration_cast<std::chrono::milliseconds>(until - now) + std::chrono::milliseconds(1)));
    if (!out.empty()) return out;
  }
}

void CollabClient::leave() { link_->close(); }
