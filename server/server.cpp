/*
 * Serves shared drawing rooms over WebSocket, and the rooms' art and the page's files over HTTP on
 * the same port. Each connection is a coroutine on its own strand; a joined session posts its
 * messages to its room's strand, where they are applied and handed to the storage, or passed to
 * Redis and applied when the stream brings them back. Changes and relayed messages go out only
 * once the changes before them are committed, waiting in the room's outbox until then. On a signal
 * the clients are closed first, then the io runs dry, and the rooms are saved last.
 */
#include "server.h"

#include <utility>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast.hpp>
#include <boost/beast/ssl.hpp>
#include <cctype>
#include <chrono>
#include <cstring>
#include <csignal>
#include <ctime>
#include <deque>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "art.h"
#include "passwords.h"
#include "protocol.h"
#include "redis_order.h"
#include "room_state.h"
#include "storage.h"
#include "vga_png.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using asio::awaitable;
using asio::use_awaitable;

namespace {

constexpr std::size_t MAX_READ_BYTES = 1 << 20;  // past this Beast closes; up to it the reader refuses
constexpr std::size_t CHAT_HISTORY_LINES = 100;
constexpr std::uint64_t SNAPSHOT_EVERY = 1000;
constexpr auto CLOSE_WAIT = std::chrono::seconds(3);  // for the clients' close handshakes
constexpr auto CUT_OFF_WAIT = std::chrono::seconds(1);  // for the connections cut off after it
const std::string DEFAULT_ROOM = "default";

// --- The log -------------------------------------------------------------------

std::mutex log_mutex;

// Text from a client as the log shows it: printable ASCII, the rest '?'.
std::string loggable(const std::string& text) {
  // A line break becomes '?' too, so a nick cannot start a log line of its own; a letter of two
  // UTF-8 bytes shows as two '?'.
  std::string out;
  for (unsigned char c : text) out += c >= 32 && c < 127 ? static_cast<char>(c) : '?';
  return out;
}

void log_line(const std::string& line) {
  std::time_t now = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&now));
  std::lock_guard<std::mutex> lock(log_mutex);
  std::cerr << stamp << " " << line << std::endl;
}

// --- Frames on the wire ----------------------------------------------------------

// A server's text frame, header and all, made once and sent to every
// client as it is: the writers gather these instead of framing each copy.
using Wire = std::shared_ptr<const std::string>;

Wire wire_frame(const std::string& payload) {
  auto frame = std::make_shared<std::string>();
  frame->reserve(payload.size() + 10);
  frame->push_back(static_cast<char>(0x81));  // FIN, text
  std::size_t n = payload.size();
  // The second byte is the length itself up to 125; 126 says that two length bytes follow and 127
  // that eight do, high byte first. A payload of 300 bytes thus starts 0x81, 126, 1, 44. A
  // server's frames carry no mask, so the payload follows as it is.
  if (n < 126) {
    frame->push_back(static_cast<char>(n));
  } else if (n < 65536) {
    frame->push_back(126);
    frame->push_back(static_cast<char>(n >> 8));
    frame->push_back(static_cast<char>(n & 0xFF));
  } else {
    frame->push_back(127);
    for (int shift = 56; shift >= 0; shift -= 8) frame->push_back(static_cast<char>((n >> shift) & 0xFF));
  }
  *frame += payload;
  return frame;
}

Wire wire_of(const Message& message) { return wire_frame(write_message(message)); }

// --- A client, as its room sees it -------------------------------------------------

class Peer {
 public:
  virtual ~Peer() = default;
  // Both safe from any thread.
  virtual void deliver(Wire wire) = 0;
  virtual void close(std::string reason) = 0;
  // Cut off at once, without the close handshake.
  virtual void drop() = 0;

  int id = 0;
  std::string address;
  std::optional<std::string> nick;  // none: a viewer
  std::string group;
  // Kept by the room's strand alone.
  double tokens = 0;
  std::chrono::steady_clock::time_point refilled = std::chrono::steady_clock::now();
  int bad_messages = 0;
};

// --- A room ------------------------------------------------------------------------

class Room : public std::enable_shared_from_this<Room> {
 public:
  // Its changes kept in the storage, or, with redis, ordered by the room's
  // stream (and then storage is null).
  Room(asio::io_context& io, std::string name, RoomState state, Storage* storage, RedisOrder* redis,
       const ServerLimits& limits)
      : strand(asio::make_strand(io)), name_(std::move(name)), state_(std::move(state)), storage_(storage),
        redis_(redis), limits_(limits), committed_seq_(state_.seq), snapshot_seq_(state_.seq) {}

  // The room's state is used on this strand, in place of a lock. The exceptions have the room to
  // themselves: take_up, before it is shared, and the end of run_server, after the io's threads
  // have ended.
  asio::strand<asio::io_context::executor_type> strand;

  // All below on the strand.
  void join(const std::shared_ptr<Peer>& peer, const Hello& hello) {
    // With Redis several nodes give out ids for one room, so the count has to be shared.
    peer->id = redis_ ? redis_->next_id(name_) : ++last_id_;
    peer->nick = hello.nick;
    peer->group = hello.group;
    peer->tokens = static_cast<double>(limits_.changes_per_second);
    joining_[peer->id] = peer;
    log_line("join room=" + name_ + " id=" + std::to_string(peer->id) + " nick=" + loggable(hello.nick.value_or("")) +
             (hello.nick ? "" : " viewer") + " address=" + peer->address);
    Welcome welcome;
    welcome.id = peer->id;
    welcome.seq = state_.seq;
    welcome.viewer = !hello.nick;
    welcome.status = Presence::ACTIVE;
    std::optional<std::vector<Change>> missed;
    // A client that last saw seq 40 of a room now at 45 gets a Welcome without the document, then
    // changes 41 to 45. When the log no longer reaches back that far, changes_after gives nothing
    // and the whole document goes instead.
    if (hello.resume_seq) missed = changes_after(state_, *hello.resume_seq);
    if (!missed) welcome.doc = state_.doc;
    // The newcomer is not in this list: it is added to users_ further down, or with Redis when its
    // Joined comes back by the stream.
    for (const auto& [id, user] : users_) welcome.users.push_back(user);
    welcome.chat_history.assign(chat_.begin(), chat_.end());
    std::vector<Wire> frames{wire_of(welcome)};
    for (const Change& change : missed.value_or(std::vector<Change>{})) frames.push_back(wire_of(change));
    // What the client is sent is all committed first, and it hears of
    // changes only after its Welcome.
    after_commit([self = shared_from_this(), peer, frames = std::move(frames)] {
      if (!self->joining_.erase(peer->id)) return;
      for (const Wire& frame : frames) peer->deliver(frame);
      self->members_[peer->id] = peer;
    });
    if (hello.nick) {
      User user{peer->id, *hello.nick, hello.group, Presence::ACTIVE};
      // With Redis the list changes when the stream brings the Joined, not here, so that every
      // node changes it at the same place in the room's order.
      if (!redis_) users_[peer->id] = user;
      relay(peer->id, Joined{user});
    }
  }

  void leave(const std::shared_ptr<Peer>& peer) {
    joining_.erase(peer->id);
    if (!members_.erase(peer->id) || !peer->nick) return;
    if (!redis_) users_.erase(peer->id);
    relay(peer->id, Left{peer->id});
  }

  // What the room's stream brought, in its order: changes applied and sent
  // to this node's clients, the rest passed on.
  void from_stream(const std::vector<StreamEntry>& entries) {
    for (const StreamEntry& entry : entries) {
      // Read with the bounds of the document as it is at this entry, since an earlier entry of the
      // same batch may have resized it.
      auto read = read_server_message(entry.message, bounds_of(state_.doc));
      Message* message = std::get_if<Message>(&read);
      if (!message) continue;
      if (const Change* change = std::get_if<Change>(message); change && entry.kind == "change") {
        // The seq in the entry is 0; apply_edit gives the real one. Nodes that apply the same
        // entries in the same order refuse the same ones, and so agree on the number of each
        // change without asking each other.
        auto applied = apply_edit(state_, change->id, change->edit);
        // Nothing is left to wait for, as the change is in the stream already, so the send below
        // goes out at once.
        committed_seq_ = state_.seq;
        if (const Change* done = std::get_if<Change>(&applied)) {
          send_to_all(wire_of(*done));
          // The node of the change's author keeps the room's snapshot.
          if (state_.seq % SNAPSHOT_EVERY == 0 && members_.count(change->id))
            redis_->save_snapshot(name_, state_.seq, StreamSnapshot{entry.id, write_message(as_snapshot()), cell_seq_bytes(state_.cell_seq)});
        } else if (auto author = members_.find(change->id); author != members_.end()) {
          // Other nodes refuse the same entry and stay silent; the one the author is connected to
          // answers.
          const ErrorReply& error = std::get<ErrorReply>(applied);
          refuse(author->second, error.text, error.undo_of);
        }
        continue;
      }
      if (const Joined* joined = std::get_if<Joined>(message)) users_[joined->user.id] = joined->user;
      if (const Left* left = std::get_if<Left>(message)) users_.erase(left->id);
      if (const StatusChange* status = std::get_if<StatusChange>(message)) users_[status->id].status = status->status;
      if (const Chat* chat = std::get_if<Chat>(message)) keep_chat(chat->line);
      send_to_others(entry.from, wire_frame(entry.message));
    }
  }

  // Before anyone joins: the room as a snapshot had it, then its stream since.
  void take_up(const Welcome& snapshot, const std::vector<StreamEntry>& since) {
    // Filled before the entries are replayed, since a Left or a StatusChange among them may
    // concern someone the snapshot lists. The room has no members yet, so the replay sends nothing
    // and saves no snapshot.
    for (const User& user : snapshot.users) users_[user.id] = user;
    for (const ChatLine& line : snapshot.chat_history) keep_chat(line);
    from_stream(since);
  }

  void receive(const std::shared_ptr<Peer>& peer, const std::string& frame) {
    auto read = read_client_message(frame, bounds_of(state_.doc));
    if (const ProtocolError* error = std::get_if<ProtocolError>(&read)) return refuse(peer, error->what);
    std::visit([&](auto& message) { take(peer, message); }, std::get<Message>(read));
  }

  ArtPiece doc() const { return state_.doc; }
  const std::string& name() const { return name_; }

  void snapshot() {
    if (!storage_ || state_.seq == snapshot_seq_) return;
    snapshot_seq_ = state_.seq;
    storage_->save_snapshot(name_, state_);
  }

  // With the close handshake, or, at_once, without it.
  void close_everyone(const std::string& reason, bool at_once) {
    for (auto* peers : {&members_, &joining_})
      for (auto& [id, peer] : *peers) at_once ? peer->drop() : peer->close(reason);
  }

  // Once the io has ended: clients that never left and sends that never
  // went hold the room as it holds them, so they are let go of here.
  void forget_everyone() {
    members_.clear();
    joining_.clear();
    outbox_.clear();
  }

 private:
  void refuse(const std::shared_ptr<Peer>& peer, const std::string& what, std::optional<std::uint64_t> undo_of = {}) {
    peer->deliver(wire_of(ErrorReply{what, undo_of}));
    // A failed undo is not counted: someone else may have drawn on the cell in the meantime, which
    // is no fault of the client's. A viewer's drawing, a message that does not read and changes
    // past the rate all count.
    if (!undo_of && ++peer->bad_messages >= limits_.bad_messages) {
      log_line("refused room=" + name_ + " id=" + std::to_string(peer->id) + " address=" + peer->address +
               ": too many bad messages");
      peer->close("too many bad messages");
    }
  }

  Welcome as_snapshot() const {
    Welcome welcome;
    welcome.doc = state_.doc;
    welcome.seq = state_.seq;
    for (const auto& [id, user] : users_) welcome.users.push_back(user);
    welcome.chat_history.assign(chat_.begin(), chat_.end());
    return welcome;
  }

  bool drawer(const std::shared_ptr<Peer>& peer) {
    if (peer->nick) return true;
    refuse(peer, "a viewer may not draw");
    return false;
  }

  bool within_rate(Peer& peer) {
    auto now = std::chrono::steady_clock::now();
    double burst = static_cast<double>(limits_.changes_per_second);
    // A bucket of tokens, one for each change, holding at most a second's worth. With 50 changes a
    // second, a client that has used up its 50 and waits 0.1 s has 5 again; waiting a minute gives
    // 50, not 3000.
    peer.tokens = std::min(burst, peer.tokens + std::chrono::duration<double>(now - peer.refilled).count() * burst);
    peer.refilled = now;
    if (peer.tokens < 1) return false;
    peer.tokens -= 1;
    return true;
  }

  void take(const std::shared_ptr<Peer>& peer, Change& message) {
    if (!drawer(peer)) return;
    if (!within_rate(*peer)) return refuse(peer, "more changes a second than the server takes");
    // Sent unnumbered and not yet checked against the document: the seq is given, or the change
    // refused, when from_stream reads it back in the room's order.
    if (redis_) return redis_->append(name_, "change", peer->id, write_message(Change{peer->id, 0, message.edit}));
    auto applied = apply_edit(state_, peer->id, message.edit);
    if (const ErrorReply* error = std::get_if<ErrorReply>(&applied)) return refuse(peer, error->text, error->undo_of);
    const Change& change = std::get<Change>(applied);
    // The commit is reported by a post to the strand, so committed runs after this method has
    // ended, with the send below already in the outbox. Until then state_.seq is ahead of
    // committed_seq_, so the frame waits and nobody is sent a change the storage has not reported.
    storage_->save_change(name_, change, this, [self = shared_from_this(), seq = change.seq] {
      asio::post(self->strand, [self, seq] { self->committed(seq); });
    });
    send_to_all(wire_of(change));
    if (state_.seq - snapshot_seq_ >= SNAPSHOT_EVERY) snapshot();
  }

  // Pointers: who sent it is the server's to say.
  template <class Pointing>
    requires std::is_same_v<Pointing, Pointer> || std::is_same_v<Pointing, HideCursor> ||
             std::is_same_v<Pointing, ResizeSelection>
  void take(const std::shared_ptr<Peer>& peer, Pointing& message) {
    if (!drawer(peer)) return;
    message.id = peer->id;
    relay(peer->id, message);
  }
  void take(const std::shared_ptr<Peer>& peer, Chat& message) {
    if (!drawer(peer)) return;
    // drawer has made sure that nick is set. Of the client's own line only the text is kept.
    message.line = {peer->id, *peer->nick, peer->group, message.line.text};
    if (!redis_) keep_chat(message.line);
    relay(peer->id, message);
  }
  void take(const std::shared_ptr<Peer>& peer, StatusChange& message) {
    if (!drawer(peer)) return;
    message.id = peer->id;
    if (!redis_) users_[peer->id].status = message.status;
    relay(peer->id, message);
  }

  void keep_chat(const ChatLine& line) {
    chat_.push_back(line);
    if (chat_.size() > CHAT_HISTORY_LINES) chat_.pop_front();
  }

  // To the room's other people: through the stream when there is one.
  void relay(int sender, const Message& message) {
    // The message comes back to this node as well, through from_stream, which then does the
    // sending; sending here too would give it twice to this node's clients.
    if (redis_) return redis_->append(name_, "relay", sender, write_message(message));
    send_to_others(sender, wire_of(message));
  }
  void take(const std::shared_ptr<Peer>&, SetBackground&) {}
  // Hello again, or a server's own message: not a client's to send.
  template <class Other>
    requires(!std::is_same_v<Other, Pointer> && !std::is_same_v<Other, HideCursor> &&
             !std::is_same_v<Other, ResizeSelection>)
  void take(const std::shared_ptr<Peer>& peer, Other&) {
    // The overloads for Change, Chat, StatusChange and SetBackground are no templates, so they win
    // over this one; the pointings are left out by the requires clause.
    refuse(peer, "the message is not one a joined client sends");
  }

  // Runs the action once every change made so far is committed.
  void after_commit(std::function<void()> action) {
    // An action runs straight away only when no earlier one waits, or it would overtake it. With
    // state_.seq at 7 and 5 committed, a chat line waits under 7, behind the frames of changes 6
    // and 7, and goes out after them.
    if (outbox_.empty() && committed_seq_ >= state_.seq) return action();
    outbox_.emplace_back(state_.seq, std::move(action));
  }

  void committed(std::uint64_t seq) {
    // The greatest seq counts, so a report that comes late for an earlier change does not take the
    // mark back.
    committed_seq_ = std::max(committed_seq_, seq);
    while (!outbox_.empty() && outbox_.front().first <= committed_seq_) {
      auto action = std::move(outbox_.front().second);
      outbox_.pop_front();
      action();
    }
  }

  void send_to_all(Wire wire) {
    // members_ is read when the action runs, not when it is queued. A client that joins at seq 7
    // with 6 and 7 still uncommitted has both in its document; their frames were queued earlier
    // and go out before it is a member, while change 8 is queued later and reaches it. So it
    // misses nothing and gets nothing twice.
    after_commit([self = shared_from_this(), wire] {
      for (auto& [id, peer] : self->members_) peer->deliver(wire);
    });
  }

  void send_to_others(int sender, Wire wire) {
    after_commit([self = shared_from_this(), sender, wire] {
      for (auto& [id, peer] : self->members_)
        if (id != sender) peer->deliver(wire);
    });
  }

  std::string name_;
  RoomState state_;
  Storage* storage_;
  RedisOrder* redis_;
  const ServerLimits& limits_;
  // The highest change the storage has reported; with Redis, from_stream keeps it equal to
  // state_.seq. The constructor sets it from state_, so it has to be declared after it.
  std::uint64_t committed_seq_;
  std::uint64_t snapshot_seq_;
  int last_id_ = 0;
  // Clients whose Welcome still waits for a commit; they get no frames meant for members.
  std::map<int, std::shared_ptr<Peer>> joining_;
  std::map<int, std::shared_ptr<Peer>> members_;
  // People with a nick, viewers left out; with Redis also those connected to other nodes.
  std::map<int, User> users_;
  std::deque<ChatLine> chat_;
  // Each action with the seq it waits for. The seqs never fall from front to back, as state_.seq
  // only grows, so committed can stop at the first that is too high.
  std::deque<std::pair<std::uint64_t, std::function<void()>>> outbox_;
};

// --- The server's one record ------------------------------------------------------

struct Server {
  Server(const ServerOptions& options, Storage& storage) : options(options), storage(storage), pool(2) {}

  const ServerOptions& options;
  Storage& storage;
  asio::io_context io;
  std::optional<asio::ssl::context> tls;
  std::unique_ptr<RedisOrder> redis;
  PasswordHashes passwords;
  asio::thread_pool pool;  // password checks, which take tens of milliseconds
  std::mutex mutex;        // the room list and the address counts, never a room's contents
  std::map<std::string, std::shared_ptr<Room>> rooms;
  std::map<std::string, int> connections;
  int sessions = 0;
  bool stopping = false;

  // The room, made when it is new; nothing when no more rooms may be made.
  std::shared_ptr<Room> room_named(const std::string& name) {
    // Held from the look-up to the insertion, so that two clients asking for a new room at once
    // get the same one.
    std::lock_guard<std::mutex> lock(mutex);
    auto found = rooms.find(name);
    if (found != rooms.end()) return found->second;
    if (static_cast<long>(rooms.size()) >= options.limits.rooms) return nullptr;
    if (redis) return rooms[name] = room_from_stream(name);
    RoomState state = new_room_state();
    storage.save_snapshot(name, state);  // kept from its first join on
    return rooms[name] = std::make_shared<Room>(io, name, std::move(state), &storage, nullptr, options.limits);
  }

  // A room as its last snapshot and its stream since have made it, then
  // following the stream.
  std::shared_ptr<Room> room_from_stream(const std::string& name) {
    RoomState state = new_room_state();
    Welcome snapshot;
    std::string after_id;
    if (std::optional<StreamSnapshot> kept = redis->snapshot(name)) {
      auto read = read_server_message(kept->welcome, RoomBounds{});
      const Welcome* welcome = std::get_if<Welcome>(std::get_if<Message>(&read));
      if (!welcome || !welcome->doc) throw RedisError("the snapshot of room " + name + " does not read");
      snapshot = *welcome;
      state = room_state_of(*welcome->doc, welcome->seq, cell_seq_of(kept->cell_seq));
      after_id = kept->id;
    }
    std::vector<StreamEntry> history = redis->history(name, after_id);
    auto room = std::make_shared<Room>(io, name, std::move(state), nullptr, redis.get(), options.limits);
    // Run directly rather than on the strand: nobody else has the room until follow and the room
    // list get it.
    room->take_up(snapshot, history);
    // Following starts where the history ended, or at the snapshot when nothing came after it. An
    // entry added between history and follow comes after that id, so it is neither missed nor
    // applied twice.
    if (!history.empty()) after_id = history.back().id;
    redis->follow(name, after_id, [room](const std::vector<StreamEntry>& entries) {
      asio::post(room->strand, [room, entries] { room->from_stream(entries); });
    });
    return room;
  }

  // With Redis a room another node made is taken up when asked for.
  std::shared_ptr<Room> existing_room(const std::string& name) {
    if (redis) return room_named(name);
    std::lock_guard<std::mutex> lock(mutex);
    auto found = rooms.find(name);
    return found == rooms.end() ? nullptr : found->second;
  }

  bool connected(const std::string& address) {
    std::lock_guard<std::mutex> lock(mutex);
    // Each true answer has to be met by one call of disconnected, from serve or from run_session.
    // Refusing while stopping means that sessions can only fall, which wait_for_sessions counts
    // on.
    if (stopping || connections[address] >= options.limits.connections_per_address) return false;
    ++connections[address];
    ++sessions;
    return true;
  }

  void disconnected(const std::string& address) {
    std::lock_guard<std::mutex> lock(mutex);
    if (--connections[address] == 0) connections.erase(address);
    --sessions;
  }
};

// --- A WebSocket client -------------------------------------------------------------

template <class Stream>
class Session : public Peer, public std::enable_shared_from_this<Session<Stream>> {
 public:
  Session(Stream stream, Server& server) : ws_(std::move(stream)), server_(server) {}

  void deliver(Wire wire) override {
    // The queue belongs to the connection's executor, while the caller is on the room's strand;
    // the frame is posted across, and the room never waits for a client.
    asio::post(ws_.get_executor(), [self = this->shared_from_this(), wire = std::move(wire)]() mutable {
      if (self->closing_) return;
      self->queued_bytes_ += wire->size();
      self->queue_.push_back(std::move(wire));
      // queued_bytes_ still counts the frames being written, so a client that reads nothing goes
      // over the limit in the end. A single waiting frame is let through whatever its size, as a
      // Welcome with a large document can pass the limit alone.
      if (self->queued_bytes_ > self->server_.options.limits.send_queue_bytes && self->queue_.size() > 1) {
        log_line("refused id=" + std::to_string(self->id) + " address=" + self->address + ": too slow, dropped");
        return self->cut_off();
      }
      self->write_queued();
    });
  }

  void drop() override {
    asio::post(ws_.get_executor(), [self = this->shared_from_this()] { self->cut_off(); });
  }

  void close(std::string reason) override {
    asio::post(ws_.get_executor(), [self = this->shared_from_this(), reason = std::move(reason)] {
      if (self->closing_) return;
      // deliver adds nothing from here on; what is already queued still goes out before the close.
      self->closing_ = true;
      self->close_reason_ = reason;
      self->write_queued();
    });
  }

  awaitable<void> run(http::request<http::string_body> request, std::string room_name) {
    websocket::stream_base::timeout timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
    // Someone who only watches may send nothing for hours and must not be closed for it.
    timeouts.idle_timeout = websocket::stream_base::none();
    ws_.set_option(timeouts);
    ws_.read_message_max(MAX_READ_BYTES);
    co_await ws_.async_accept(request, use_awaitable);
    beast::flat_buffer buffer;
    co_await ws_.async_read(buffer, use_awaitable);
    std::string text = beast::buffers_to_string(buffer.data());
    buffer.consume(buffer.size());
    auto opening = read_client_message(text, RoomBounds{});
    // get_if gives null for a null pointer, so a message that did not read and one that is no
    // Hello both end here. The pointer goes into opening, which lives as long as this coroutine.
    const Hello* hello = std::get_if<Hello>(std::get_if<Message>(&opening));
    if (!hello) co_return co_await refuse("the first message is not CONNECTED");
    if (std::optional<std::string> hash = hash_for_room(server_.passwords, room_name)) {
      // The check runs on the pool while this coroutine waits, so the io's threads stay free for
      // other clients.
      bool matches = co_await asio::co_spawn(server_.pool, checked(*hash, hello->password), use_awaitable);
      if (!matches) co_return co_await refuse("wrong password for room " + room_name);
    }
    // Only after the password, so that a client refused for it makes no room.
    room_ = server_.room_named(room_name);
    if (!room_) co_return co_await refuse("no more rooms may be made");
    auto self = this->shared_from_this();
    // Posted before the loop reads anything further: the strand runs its work in order, so join
    // has given the id before any receive, and the leave that ended posts comes after them all.
    asio::post(room_->strand, [room = room_, self, hello = *hello] { room->join(self, hello); });
    for (;;) {
      co_await ws_.async_read(buffer, use_awaitable);
      std::string frame = beast::buffers_to_string(buffer.data());
      buffer.consume(buffer.size());
      if (!ws_.got_text()) frame = "binary";  // not JSON: refused as such
      asio::post(room_->strand, [room = room_, self, frame = std::move(frame)] { room->receive(self, frame); });
    }
  }

  // After the connection ends, however it ends: a write still waiting on a
  // client that reads no more ends with it.
  void ended() {
    cut_off();
    if (room_) {
      asio::post(room_->strand, [room = room_, self = this->shared_from_this()] { room->leave(self); });
      log_line("leave room=" + room_->name() + " id=" + std::to_string(id) + " address=" + address);
    }
  }

  Stream& stream() { return ws_; }

 private:
  // Parameters by value: the coroutine runs on the pool, after the caller's
  // locals may have gone.
  static awaitable<bool> checked(std::string hash, std::string password) { co_return password_matches(hash, password); }

  awaitable<void> refuse(const std::string& why) {
    log_line("refused address=" + address + ": " + why);
    std::string frame = write_message(Refused{why});
    // Written through ws_ directly, which is free: no room knows the session yet, so no write_loop
    // can be running.
    co_await ws_.async_write(asio::buffer(frame), use_awaitable);
    co_await ws_.async_close(websocket::close_code::policy_error, use_awaitable);
  }

  void cut_off() {
    closing_ = true;
    beast::get_lowest_layer(ws_).close();
  }

  void write_queued() {
    // Two loops would write into each other's frames, so a running one takes up whatever was
    // queued or asked for meanwhile. It cannot miss any: all this runs on one executor, and
    // between its last look at the queue and writing_ going false it waits only for the close,
    // when deliver adds nothing.
    if (writing_) return;
    writing_ = true;
    asio::co_spawn(ws_.get_executor(), write_loop(this->shared_from_this()), asio::detached);
  }

  // Every frame that waits, in one gathered write, until none waits; then
  // the close, when one was asked for.
  static awaitable<void> write_loop(std::shared_ptr<Session> self) {
    try {
      std::vector<Wire> sending;
      std::vector<asio::const_buffer> buffers;
      while (!self->queue_.empty()) {
        // sending keeps the frames alive while buffers point into them; deliver may fill queue_
        // again during the write.
        sending.assign(self->queue_.begin(), self->queue_.end());
        self->queue_.clear();
        buffers.clear();
        for (const Wire& wire : sending) buffers.push_back(asio::buffer(*wire));
        // The frames have their headers already, so they go to the layer below ws_, which would
        // add its own.
        co_await asio::async_write(self->ws_.next_layer(), buffers, use_awaitable);
        for (const Wire& wire : sending) self->queued_bytes_ -= wire->size();
      }
      if (self->closing_ && !self->close_reason_.empty()) {
        std::string reason = std::exchange(self->close_reason_, "");
        co_await self->ws_.async_close(websocket::close_reason(websocket::close_code::going_away, reason),
                                       use_awaitable);
      }
    } catch (const std::exception&) {
      beast::get_lowest_layer(self->ws_).close();
    }
    self->writing_ = false;
  }

  Stream ws_;
  Server& server_;
  std::shared_ptr<Room> room_;
  std::deque<Wire> queue_;
  std::size_t queued_bytes_ = 0;
  bool writing_ = false;
  bool closing_ = false;
  std::string close_reason_;
};

template <class Stream>
awaitable<void> run_session(Server& server, std::shared_ptr<Session<Stream>> session,
                            http::request<http::string_body> request, std::string room) {
  // An exception is the usual end of run, when the client goes, so the clean-up stands after the
  // try and is reached either way.
  try {
    co_await session->run(std::move(request), std::move(room));
  } catch (const std::exception&) {
    // The client went, or spoke no WebSocket: its session ends.
  }
  session->ended();
  server.disconnected(session->address);
}

// --- HTTP ---------------------------------------------------------------------------

const char* content_type(const std::string& path) {
  static const std::pair<const char*, const char*> TYPES[] = {
      {".html", "text/html; charset=utf-8"}, {".js", "text/javascript"}, {".wasm", "application/wasm"},
      {".css", "text/css"}, {".png", "image/png"}, {".json", "application/json"}, {".svg", "image/svg+xml"},
      {".ans", "text/plain; charset=cp437"}, {".txt", "text/plain; charset=utf-8"}};
  for (const auto& [ending, type] : TYPES)
    if (path.size() >= std::strlen(ending) && path.compare(path.size() - std::strlen(ending), std::string::npos, ending) == 0)
      return type;
  return "application/octet-stream";
}

std::optional<std::string> room_of_file(const std::string& file, std::string& extension) {
  // abc.ans gives the room abc and the extension ans; with nothing before the dot, as in .png, the
  // path is / and the room the default one.
  std::size_t dot = file.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  extension = file.substr(dot + 1);
  return room_of_path("/" + file.substr(0, dot));
}

std::optional<std::string> art_file(const ArtPiece& doc, const std::string& extension) {
  Diagnostics ignored;
  std::vector<std::uint8_t> bytes;
  if (extension == "ans") bytes = write_art(Format::ANSI, doc, ignored);
  else if (extension == "xb") bytes = write_art(Format::XBIN, doc, ignored);
  else if (extension == "bin") bytes = write_art(Format::BIN, doc, ignored);
  else if (extension == "png") bytes = render_art_png(doc, PngOptions{1, doc.nine_pixel_cells, false});
  else return std::nullopt;
  return std::string(bytes.begin(), bytes.end());
}

std::optional<std::string> page_file(const ServerOptions& options, std::string path) {
  if (!options.page || path.find("..") != std::string::npos || path.find('\\') != std::string::npos) return std::nullopt;
  if (path.empty() || path.back() == '/') path += "index.html";
  std::ifstream in(*options.page + path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return bytes.str();
}

awaitable<ArtPiece> doc_of(std::shared_ptr<Room> room) { co_return room->doc(); }

awaitable<http::response<http::string_body>> answer(Server& server, const http::request<http::string_body>& request) {
  http::response<http::string_body> response{http::status::ok, request.version()};
  response.set(http::field::server, "bazgrd");
  std::string path(request.target());
  path = path.substr(0, path.find('?'));
  std::optional<std::string> body;
  std::string type;
  std::string extension;
  if (request.method() != http::verb::get && request.method() != http::verb::head) {
    response.result(http::status::method_not_allowed);
  } else if (path.rfind("/rooms/", 0) == 0) {
    std::optional<std::string> name = room_of_file(path.substr(7), extension);
    std::shared_ptr<Room> room = name ? server.existing_room(*name) : nullptr;
    if (room) {
      // The document is copied on the room's strand, between two changes; writing or rendering it
      // then happens on this connection's executor and holds up nobody in the room.
      ArtPiece doc = co_await asio::co_spawn(room->strand, doc_of(room), use_awaitable);
      body = art_file(doc, extension);
      type = extension == "png" ? "image/png" : "application/octet-stream";
    }
  } else if ((body = page_file(server.options, path))) {
    type = content_type(path.empty() || path.back() == '/' ? "index.html" : path);
  }
  if (response.result() == http::status::ok && !body) response.result(http::status::not_found);
  if (body) {
    response.set(http::field::content_type, type);
    response.body() = std::move(*body);
  } else {
    response.set(http::field::content_type, "text/plain");
    response.body() = std::string(response.reason()) + "\n";
  }
  response.prepare_payload();
  co_return response;
}

// Browsers come only from the page's own origin or one --allow-origin names;
// other clients send no Origin.
bool origin_allowed(const ServerOptions& options, const http::request<http::string_body>& request) {
  auto origin = request.find(http::field::origin);
  if (origin == request.end()) return true;
  std::string value(origin->value());
  std::string host(request[http::field::host]);
  if (value == "http://" + host || value == "https://" + host) return true;
  for (const std::string& allowed : options.allow_origins)
    if (value == allowed) return true;
  return false;
}

// One connection: HTTP requests until one asks for a WebSocket.
template <class Stream>
awaitable<void> serve(Server& server, Stream stream, std::string address) {
  beast::flat_buffer buffer;
  bool counted = server.connected(address);
  try {
    if (!counted) {
      log_line("refused address=" + address + ": too many connections");
      http::response<http::string_body> busy{http::status::service_unavailable, 11};
      busy.body() = "too many connections\n";
      busy.prepare_payload();
      beast::get_lowest_layer(stream).expires_after(std::chrono::seconds(5));
      co_await http::async_write(stream, busy, use_awaitable);
      co_return;
    }
    for (;;) {
      http::request<http::string_body> request;
      // Set again for each request and running on through its answer, so a kept connection that
      // asks nothing more ends after 30 seconds.
      beast::get_lowest_layer(stream).expires_after(std::chrono::seconds(30));
      co_await http::async_read(stream, buffer, request, use_awaitable);
      if (websocket::is_upgrade(request)) {
        std::optional<std::string> room = room_of_path(std::string(request.target()).substr(0, request.target().find('?')));
        std::string refusal = !room ? "no such room" : !origin_allowed(server.options, request) ? "origin not allowed" : "";
        if (!refusal.empty()) {
          log_line("refused address=" + address + ": " + refusal);
          http::response<http::string_body> no{http::status::forbidden, request.version()};
          no.body() = refusal + "\n";
          no.prepare_payload();
          co_await http::async_write(stream, no, use_awaitable);
          break;
        }
        // The WebSocket stream has timeouts of its own, set in run; the deadline of the request
        // would otherwise cut the session off.
        beast::get_lowest_layer(stream).expires_never();
        // Small frames, such as pointer moves, go out at once instead of waiting in the kernel to
        // be gathered.
        beast::get_lowest_layer(stream).socket().set_option(tcp::no_delay(true));
        using Ws = websocket::stream<Stream>;
        auto session = std::make_shared<Session<Ws>>(Ws(std::move(stream)), server);
        session->address = address;
        counted = false;  // the session counts itself off
        co_await run_session(server, session, std::move(request), *room);
        co_return;
      }
      http::response<http::string_body> response = co_await answer(server, request);
      bool keep = request.keep_alive();
      response.keep_alive(keep);
      co_await http::async_write(stream, response, use_awaitable);
      if (!keep) break;
    }
  } catch (const std::exception&) {
  }
  if (counted) server.disconnected(address);
}

awaitable<void> accept_one(Server& server, tcp::socket socket) {
  std::string address;
  try {
    address = socket.remote_endpoint().address().to_string();
  } catch (const std::exception&) {
    co_return;
  }
  beast::tcp_stream plain(std::move(socket));
  if (!server.tls) co_return co_await serve(server, std::move(plain), address);
  beast::ssl_stream<beast::tcp_stream> secure(std::move(plain), *server.tls);
  try {
    // A client that opens the connection but never finishes the handshake is dropped after this.
    beast::get_lowest_layer(secure).expires_after(std::chrono::seconds(10));
    co_await secure.async_handshake(asio::ssl::stream_base::server, use_awaitable);
  } catch (const std::exception&) {
    co_return;
  }
  co_await serve(server, std::move(secure), address);
}

awaitable<void> accept_all(Server& server, tcp::acceptor& acceptor) {
  for (;;) {
    // The io can run on several threads; a strand for each socket keeps its coroutines, timers and
    // writes from running at the same time.
    tcp::socket socket(asio::make_strand(server.io));
    try {
      co_await acceptor.async_accept(socket, use_awaitable);
    } catch (const std::exception&) {
      // stop_when_asked closes the acceptor, which fails the waiting accept and ends the loop;
      // after any other failure the loop goes on.
      if (!acceptor.is_open()) co_return;
      continue;
    }
    asio::co_spawn(socket.get_executor(), accept_one(server, std::move(socket)), asio::detached);
  }
}

void close_every_client(Server& server, bool at_once) {
  std::lock_guard<std::mutex> lock(server.mutex);
  for (auto& [name, room] : server.rooms)
    asio::post(room->strand, [room = room, at_once] { room->close_everyone("the server is stopping", at_once); });
}

// Once every connection has ended the io runs out of work by itself, each
// coroutine having run to its end. Clients that do not finish their close
// handshake in time are cut off; what still outlives that (a connection
// that never joined) ends with the io.
void wait_for_sessions(Server& server, asio::steady_timer& wait, std::chrono::steady_clock::time_point deadline,
                       bool cut_off) {
  {
    std::lock_guard<std::mutex> lock(server.mutex);
    if (server.sessions == 0) return;
  }
  // With a signal at 0 s, clients have until 3 s for the handshake and are then dropped; at 4 s
  // the io is stopped whatever is left.
  if (std::chrono::steady_clock::now() > deadline) {
    if (cut_off) return server.io.stop();
    close_every_client(server, true);
    deadline = std::chrono::steady_clock::now() + CUT_OFF_WAIT;
    cut_off = true;
  }
  wait.expires_after(std::chrono::milliseconds(20));
  wait.async_wait([&server, &wait, deadline, cut_off](const boost::system::error_code&) {
    wait_for_sessions(server, wait, deadline, cut_off);
  });
}

// SIGTERM: no more joins, every client closed, then the io ends.
void stop_when_asked(Server& server, asio::signal_set& signals, tcp::acceptor& acceptor, asio::steady_timer& wait) {
  // Waited for once: a second signal during the stop starts nothing new. The references captured
  // are to locals of run_server, which outlive the io's run.
  signals.async_wait([&](const boost::system::error_code& error, int signal) {
    if (error) return;
    log_line(std::string("stopping on ") + (signal == SIGTERM ? "SIGTERM" : "SIGINT"));
    {
      std::lock_guard<std::mutex> lock(server.mutex);
      server.stopping = true;
    }
    close_every_client(server, false);
    acceptor.close();
    wait_for_sessions(server, wait, std::chrono::steady_clock::now() + CLOSE_WAIT, false);
  });
}

}  // namespace

std::optional<std::string> room_of_path(const std::string& path) {
  if (path == "/" || path.empty()) return DEFAULT_ROOM;
  // At most 64 letters, digits, - and _: /my-room_2 gives my-room_2, while /a/b and /a.b give
  // nothing.
  std::string name = path.substr(1);
  if (name.empty() || name.size() > 64) return std::nullopt;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return std::nullopt;
  return name;
}

int run_server(const ServerOptions& options) {
  try {
    Storage storage(options.data);
    // Declared after storage and so destroyed before it, as the rooms point to the storage.
    Server server(options, storage);
    if (options.password_file) server.passwords = read_password_file(*options.password_file);
    if (options.tls_cert) {
      server.tls.emplace(asio::ssl::context::tls_server);
      server.tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                              asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1);
      server.tls->use_certificate_chain_file(*options.tls_cert);
      server.tls->use_private_key_file(*options.tls_key, asio::ssl::context::pem);
    }
    if (options.redis)
      server.redis = std::make_unique<RedisOrder>(parse_redis_url(*options.redis));
    else
      for (auto& [name, state] : storage.load_rooms())
        server.rooms[name] = std::make_shared<Room>(server.io, name, std::move(state), &storage, nullptr, options.limits);
    tcp::acceptor acceptor(server.io);
    tcp::endpoint endpoint(asio::ip::make_address(options.listen_host), options.listen_port);
    acceptor.open(endpoint.protocol());
    acceptor.set_option(asio::socket_base::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen();
    log_line("listening on " + options.listen_host + ":" + std::to_string(acceptor.local_endpoint().port()) +
             (server.tls ? " (TLS)" : "") + ", " + std::to_string(server.rooms.size()) + " rooms from " + options.data);
    asio::signal_set signals(server.io, SIGTERM, SIGINT);
    asio::steady_timer wait(server.io);
    stop_when_asked(server, signals, acceptor, wait);
    asio::co_spawn(server.io, accept_all(server, acceptor), asio::detached);
    // 0 means by the machine: 8 cores give 4 threads, and an unknown count, which
    // hardware_concurrency gives as 0, gives 1. This thread is one of them, so the loop below
    // starts one fewer.
    int threads = options.threads ? options.threads : static_cast<int>(std::min(4u, std::max(1u, std::thread::hardware_concurrency())));
    std::vector<std::thread> runners;
    for (int i = 1; i < threads; ++i) runners.emplace_back([&server] { server.io.run(); });
    server.io.run();
    for (std::thread& runner : runners) runner.join();
    // The io has stopped: the rooms are this thread's alone now. The last
    // commits' callbacks run the sends that waited for them.
    for (auto& [name, room] : server.rooms) room->snapshot();
    // After the snapshots have been handed over. The commits reported by now have posted to the
    // strands, which run again only in the poll below.
    storage.stop();
    // A run that has ended leaves the io stopped, and without this poll would return at once. poll
    // does what is ready and waits for nothing.
    server.io.restart();
    server.io.poll();
    for (auto& [name, room] : server.rooms) room->forget_everyone();
    if (server.redis) server.redis->stop();
    server.pool.join();
    log_line("stopped");
    return 0;
  } catch (const std::exception& error) {
    // Whatever the start throws, such as an address that does not parse or a port in use, ends
    // here as a logged line and exit code 1.
    log_line(std::string("bazgrd: ") + error.what());
    return 1;
  }
}
