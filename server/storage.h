// The rooms kept in SQLite (WAL mode): each room's last snapshot and the
// changes after it. Writes are queued from any thread and committed in
// groups by the storage's own thread, which then calls each group's
// callbacks: a change is sent on only once it is on disk.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "room_state.h"

struct sqlite3;

class StorageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Storage {
 public:
  // Opens (or makes) the database; a StorageError when it can't.
  explicit Storage(const std::string& file);
  ~Storage();
  Storage(const Storage&) = delete;
  Storage& operator=(const Storage&) = delete;

  // Every room as it was last committed: snapshot and changes replayed.
  std::map<std::string, RoomState> load_rooms();

  // Queued writes. committed runs on the storage's thread once the write is
  // on disk; of several queued under one key only the last one's runs.
  void save_change(const std::string& room, const Change& change, const void* key, std::function<void()> committed);
  void save_snapshot(const std::string& room, const RoomState& state);

  // Commits everything queued, then ends the thread.
  void stop();

 private:
  struct Write {
    std::string room;
    std::uint64_t seq = 0;
    bool snapshot = false;
    std::string text;  // the change, or the snapshot's document
    std::string cell_seq;
    const void* key = nullptr;
    std::function<void()> committed;
  };

  void queue(Write write);
  void run();
  void commit(std::vector<Write>& writes);
  void execute(const char* sql);

  sqlite3* db_ = nullptr;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Write> queued_;
  bool stopping_ = false;
  std::thread thread_;
};
