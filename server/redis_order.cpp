/*
 * Orders the entries of many nodes by writing each room's to one Redis stream and reading them
 * back from it. An entry given to append() waits in queued_ until the writer thread adds it to the
 * stream; the reader thread then hands it, with entries from elsewhere, to the callback that
 * follow() set for the room. history(), snapshot(), save_snapshot() and next_id() instead talk to
 * Redis on the caller's thread. There are three connections: one for each thread, and calls_,
 * shared under calls_mutex_. The other mutex guards queued_ and followed_, which callers and
 * threads share.
 */
#include "redis_order.h"

#include <hiredis/hiredis.h>

#include <chrono>
#include <memory>

namespace {

// Also bounds how long the reader takes to notice stop() or a newly followed room when no entries
// come.
constexpr int READ_BLOCK_MS = 100;
constexpr const char* READ_COUNT = "1000";
constexpr auto RECONNECT_WAIT = std::chrono::milliseconds(200);

// read_all() cuts this same prefix off to get the room back, so the two must change together.
std::string stream_key(const std::string& room) { return "bazgrd:room:" + room; }
std::string snapshot_key(const std::string& room) { return stream_key(room) + ":snapshot"; }

// Atomic, so that of two nodes' snapshots the later one stays.
const char* SAVE_SNAPSHOT = R"(
local seq = redis.call('HGET', KEYS[1], 'seq')
if seq and tonumber(seq) >= tonumber(ARGV[1]) then return 0 end
local before = redis.call('HGET', KEYS[1], 'id')
redis.call('HSET', KEYS[1], 'seq', ARGV[1], 'id', ARGV[2], 'welcome', ARGV[3], 'cell_seq', ARGV[4])
if before then redis.call('XTRIM', KEYS[2], 'MINID', before) end
return 1
)";

// The caller owns the connection returned. The error text is copied before redisFree because it
// lives inside the context.
redisContext* connected(const RedisAddress& address) {
  timeval timeout{2, 0};
  redisContext* context = redisConnectWithTimeout(address.host.c_str(), address.port, timeout);
  if (!context || context->err) {
    std::string why = context ? context->errstr : "out of memory";
    redisFree(context);
    throw RedisError("Redis at " + address.host + ":" + std::to_string(address.port) + ": " + why);
  }
  return context;
}

struct ReplyDeleter {
  void operator()(redisReply* reply) const { freeReplyObject(reply); }
};
using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

// Lengths go along with the pointers, so a word may hold spaces or zero bytes. The pointers lead
// into words, which must stay unchanged until the call returns. A null reply means the connection
// itself failed; an error reply means Redis refused the command. Both end as RedisError.
Reply command(redisContext* context, const std::vector<std::string>& words) {
  std::vector<const char*> argv;
  std::vector<std::size_t> lengths;
  for (const std::string& word : words) {
    argv.push_back(word.data());
    lengths.push_back(word.size());
  }
  Reply reply(static_cast<redisReply*>(redisCommandArgv(context, static_cast<int>(argv.size()), argv.data(), lengths.data())));
  if (!reply) throw RedisError(std::string("Redis: ") + context->errstr);
  if (reply->type == REDIS_REPLY_ERROR) throw RedisError(std::string("Redis: ") + reply->str);
  return reply;
}

// Copies the text, so it outlives the reply; a nil or integer reply gives an empty string.
std::string text_of(const redisReply* reply) { return reply && reply->str ? std::string(reply->str, reply->len) : ""; }

// One entry of an XRANGE or XREAD reply: [id, [field, value, ...]].
StreamEntry entry_of(const redisReply* entry) {
  StreamEntry out;
  if (entry->type != REDIS_REPLY_ARRAY || entry->elements != 2) return out;
  out.id = text_of(entry->element[0]);
  const redisReply* fields = entry->element[1];
  // Fields come as a flat list of names and values: i + 1 keeps a last name without a value from
  // being read past the end.
  for (std::size_t i = 0; i + 1 < fields->elements; i += 2) {
    std::string name = text_of(fields->element[i]);
    std::string value = text_of(fields->element[i + 1]);
    if (name == "kind") out.kind = value;
    else if (name == "from") out.from = std::atoi(value.c_str());
    else if (name == "message") out.message = value;
  }
  return out;
}

}  // namespace

RedisAddress parse_redis_url(const std::string& url) {
  if (url.rfind("redis://", 0) != 0) throw RedisError("not a redis:// address: " + url);
  std::string authority = url.substr(8, url.find('/', 8) == std::string::npos ? std::string::npos : url.find('/', 8) - 8);
  RedisAddress address;
  std::size_t colon = authority.rfind(':');
  address.host = authority.substr(0, colon);
  if (colon != std::string::npos) {
    std::string port = authority.substr(colon + 1);
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
      throw RedisError("not a port: " + port);
    address.port = std::stoi(port);
  }
  if (address.host.empty() || address.port < 1 || address.port > 65535) throw RedisError("not a redis:// address: " + url);
  return address;
}

RedisOrder::RedisOrder(const RedisAddress& address) : address_(address), calls_(connected(address)) {
  writer_ = std::thread([this] { write_all(); });
  reader_ = std::thread([this] { read_all(); });
}

RedisOrder::~RedisOrder() {
  stop();
  redisFree(calls_);
}

// Reads page by page until an empty reply: 2500 entries take four calls, of 1000, 1000, 500 and 0.
// The "(" leaves out the id itself, so no page repeats the last entry of the one before.
std::vector<StreamEntry> RedisOrder::history(const std::string& room, const std::string& after_id) {
  std::lock_guard<std::mutex> lock(calls_mutex_);
  std::vector<StreamEntry> entries;
  std::string from = after_id.empty() ? "-" : "(" + after_id;
  for (;;) {
    Reply reply = command(calls_, {"XRANGE", stream_key(room), from, "+", "COUNT", READ_COUNT});
    if (reply->elements == 0) return entries;
    for (std::size_t i = 0; i < reply->elements; ++i) entries.push_back(entry_of(reply->element[i]));
    from = "(" + entries.back().id;
  }
}

std::optional<StreamSnapshot> RedisOrder::snapshot(const std::string& room) {
  std::lock_guard<std::mutex> lock(calls_mutex_);
  Reply reply = command(calls_, {"HMGET", snapshot_key(room), "id", "welcome", "cell_seq"});
  // For a missing key HMGET still answers with three elements, all nil, so the type of the first
  // tells whether there is a snapshot.
  if (reply->type != REDIS_REPLY_ARRAY || reply->elements != 3 || reply->element[0]->type != REDIS_REPLY_STRING)
    return std::nullopt;
  return StreamSnapshot{text_of(reply->element[0]), text_of(reply->element[1]), text_of(reply->element[2])};
}

void RedisOrder::save_snapshot(const std::string& room, std::uint64_t seq, const StreamSnapshot& snapshot) {
  std::lock_guard<std::mutex> lock(calls_mutex_);
  // The "2" tells Redis that two keys follow, the rest being arguments. With seq 40 stored, a save
  // of 40 or 39 changes nothing. The stream is trimmed to the id of the snapshot replaced, not the
  // new one, so whoever loaded the former can still read on from it.
  command(calls_, {"EVAL", SAVE_SNAPSHOT, "2", snapshot_key(room), stream_key(room), std::to_string(seq), snapshot.id,
                   snapshot.welcome, snapshot.cell_seq});
}

int RedisOrder::next_id(const std::string& room) {
  std::lock_guard<std::mutex> lock(calls_mutex_);
  Reply reply = command(calls_, {"INCR", stream_key(room) + ":ids"});
  // The remainder keeps the counter within an int.
  return static_cast<int>(reply->integer % 2000000000);
}

// Returns before Redis has the entry. The lock ends before the notify, so the woken writer need
// not wait for it.
void RedisOrder::append(const std::string& room, const std::string& kind, int from, const std::string& message) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queued_.push_back({room, kind, message, from});
  }
  wake_.notify_one();
}

// XREAD gives only ids greater than the one named, so "0-0" means from the start. A second call
// for a room replaces both its position and its reader.
void RedisOrder::follow(const std::string& room, const std::string& after_id, Reader reader) {
  std::lock_guard<std::mutex> lock(mutex_);
  followed_[room] = {after_id.empty() ? "0-0" : after_id, std::move(reader)};
}

// Everything queued goes in one pipeline; the next batch waits for its
// replies, so the stream has the node's entries in the order they came.
void RedisOrder::write_all() {
  redisContext* context = nullptr;
  std::vector<Append> batch;
  while (!stopping_ || !batch.empty()) {
    if (batch.empty()) {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
      // Takes the whole queue at once, so the lock is not held while talking to Redis.
      batch.swap(queued_);
      if (batch.empty()) break;
    }
    try {
      if (!context) context = connected(address_);
      for (const Append& a : batch) {
        std::string from = std::to_string(a.from);
        const char* argv[] = {"XADD", nullptr, "*", "kind", a.kind.c_str(), "from", from.c_str(), "message", a.message.c_str()};
        std::string key = stream_key(a.room);
        argv[1] = key.c_str();
        std::size_t lengths[] = {4, key.size(), 1, 4, a.kind.size(), 4, from.size(), 7, a.message.size()};
        // The command is copied into the context's output buffer, so key and from may go at the
        // end of each round. Nothing need be sent until redisGetReply asks for the first reply.
        redisAppendCommandArgv(context, 9, argv, lengths);
      }
      for (std::size_t i = 0; i < batch.size(); ++i) {
        void* reply = nullptr;
        if (redisGetReply(context, &reply) != REDIS_OK) throw RedisError(context->errstr);
        freeReplyObject(reply);
      }
      batch.clear();
    } catch (const RedisError&) {
      // Redis went: try again with a new connection, the batch kept.
      redisFree(context);
      // Null makes the next round connect anew and keeps the redisFree at the end from freeing it
      // twice.
      context = nullptr;
      std::this_thread::sleep_for(RECONNECT_WAIT);
    }
  }
  redisFree(context);
}

void RedisOrder::read_all() {
  redisContext* context = nullptr;
  while (!stopping_) {
    std::vector<std::string> words{"XREAD", "COUNT", READ_COUNT, "BLOCK", std::to_string(READ_BLOCK_MS), "STREAMS"};
    std::vector<std::string> rooms;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (const auto& [room, followed] : followed_) rooms.push_back(room);
      for (const std::string& room : rooms) words.push_back(stream_key(room));
      // XREAD wants all the keys first, then all the ids in the same order, hence two passes over
      // rooms under one lock.
      for (const std::string& room : rooms) words.push_back(followed_[room].last_id);
    }
    if (rooms.empty()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(READ_BLOCK_MS));
      continue;
    }
    try {
      if (!context) context = connected(address_);
      Reply reply = command(context, words);
      if (reply->type != REDIS_REPLY_ARRAY) continue;  // nothing new within the block time
      for (std::size_t s = 0; s < reply->elements; ++s) {
        const redisReply* stream = reply->element[s];
        std::string room = text_of(stream->element[0]).substr(std::string("bazgrd:room:").size());
        std::vector<StreamEntry> entries;
        for (std::size_t i = 0; i < stream->element[1]->elements; ++i) entries.push_back(entry_of(stream->element[1]->element[i]));
        if (entries.empty()) continue;
        Reader reader;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          Followed& followed = followed_[room];
          followed.last_id = entries.back().id;
          reader = followed.reader;
        }
        // Called on the reader thread with mutex_ released, so the callback may itself call
        // append() or follow().
        reader(entries);
      }
    } catch (const RedisError&) {
      redisFree(context);
      context = nullptr;
      std::this_thread::sleep_for(RECONNECT_WAIT);
    }
  }
  redisFree(context);
}

// May be called more than once: joinable() is false after the first join, so the destructor can
// follow an earlier stop().
void RedisOrder::stop() {
  stopping_ = true;
  wake_.notify_one();
  if (writer_.joinable()) writer_.join();
  if (reader_.joinable()) reader_.join();
}
