// Rooms shared by several bazgrd through Redis: each room's messages go
// into the stream bazgrd:room:NAME, whose order is the room's one order;
// every node reads the streams of its rooms and applies and sends on what
// it reads. A node keeps nothing that the stream cannot give another.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

struct redisContext;

class RedisError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RedisAddress {
  std::string host;
  int port = 6379;
};

// redis://HOST[:PORT]; a RedisError for anything else.
RedisAddress parse_redis_url(const std::string& url);

// One entry of a room's stream: a change or a message passed on as it is
// ("relay"), from the person of that id.
struct StreamEntry {
  std::string id;  // Redis's, e.g. "1700000000000-0"
  std::string kind;
  int from = 0;
  std::string message;
};

// A room as it stood after the stream's entry id: its Welcome (doc, users,
// chat, seq) and its cells' seqs, so that a node taking the room up reads
// only what came after.
struct StreamSnapshot {
  std::string id;
  std::string welcome;
  std::string cell_seq;
};

class RedisOrder {
 public:
  using Reader = std::function<void(const std::vector<StreamEntry>&)>;

  // Connects, or a RedisError.
  explicit RedisOrder(const RedisAddress& address);
  ~RedisOrder();
  RedisOrder(const RedisOrder&) = delete;
  RedisOrder& operator=(const RedisOrder&) = delete;

  // The room's stream after the entry after_id ("": all of it), oldest
  // first, for a node that takes it up.
  std::vector<StreamEntry> history(const std::string& room, const std::string& after_id);
  // The room's latest snapshot, or nothing.
  std::optional<StreamSnapshot> snapshot(const std::string& room);
  // Kept unless a later one is already; the stream is then trimmed to the
  // snapshot before, so a node that has just taken that one up still finds
  // what follows it.
  void save_snapshot(const std::string& room, std::uint64_t seq, const StreamSnapshot& snapshot);
  // A person id no node of the room has given yet.
  int next_id(const std::string& room);
  // Queued; written by the writer's thread in the order given.
  void append(const std::string& room, const std::string& kind, int from, const std::string& message);
  // From now on each read of the room's stream after the entry after_id
  // goes to reader, on the reading thread.
  void follow(const std::string& room, const std::string& after_id, Reader reader);
  void stop();

 private:
  struct Append {
    std::string room, kind, message;
    int from;
  };
  struct Followed {
    std::string last_id;
    Reader reader;
  };
  void write_all();
  void read_all();

  RedisAddress address_;
  redisContext* calls_ = nullptr;  // history and ids, under calls_mutex_
  std::mutex calls_mutex_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Append> queued_;
  std::map<std::string, Followed> followed_;
  std::atomic<bool> stopping_{false};
  std::thread writer_;
  std::thread reader_;
};
