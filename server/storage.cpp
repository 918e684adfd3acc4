/*
 * Turns queued changes and snapshots into SQLite rows and rebuilds the rooms from them.
 * save_change and save_snapshot make the text on the caller's thread and leave a Write in queued_,
 * which mutex_ guards; run swaps the whole list out and commit writes it as one transaction. A row
 * in rooms holds a document at one seq, and the rows in changes carry it on one seq at a time,
 * which load_rooms checks as it replays. The thread starts once the tables exist and has to end
 * before the database closes.
 */
#include "storage.h"

#include <sqlite3.h>

#include <memory>

namespace {

// One prepared statement, finalized when it goes.
struct Statement {
  sqlite3_stmt* stmt = nullptr;
  Statement(sqlite3* db, const char* sql) {
    // A throw here skips the destructor, but a failed prepare leaves stmt null, so there is
    // nothing to finalize.
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) throw StorageError(sqlite3_errmsg(db));
  }
  ~Statement() { sqlite3_finalize(stmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // SQLITE_TRANSIENT makes SQLite copy the bytes, so value may go before the step. Parameters
  // count from 1, the columns of column_text from 0.
  void text(int at, const std::string& value) { sqlite3_bind_text(stmt, at, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT); }
  void blob(int at, const std::string& value) { sqlite3_bind_blob(stmt, at, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT); }
  void number(int at, std::uint64_t value) { sqlite3_bind_int64(stmt, at, static_cast<sqlite3_int64>(value)); }
  std::string column_text(int at) {
    // Read as a blob with its byte count, so zero bytes inside cell_seq survive. An empty or NULL
    // column gives a null pointer, hence the test.
    const void* data = sqlite3_column_blob(stmt, at);
    return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(sqlite3_column_bytes(stmt, at))) : "";
  }
  // One step that writes: a StorageError when it fails.
  void run(sqlite3* db) {
    if (sqlite3_step(stmt) != SQLITE_DONE) throw StorageError(sqlite3_errmsg(db));
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
  }
};

}  // namespace

Storage::Storage(const std::string& file) {
  if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) {
    // A failed open can still leave a handle, which holds the message and has to be closed; the
    // text is copied before that. The handle is null only when there was no memory for it.
    std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw StorageError(file + ": " + why);
  }
  sqlite3_busy_timeout(db_, 5000);
  try {
    execute("PRAGMA journal_mode=WAL");
    // FULL: a commit is on the disk itself, not only past this process.
    execute("PRAGMA synchronous=FULL");
    execute("CREATE TABLE IF NOT EXISTS rooms(name TEXT PRIMARY KEY, seq INTEGER NOT NULL, doc TEXT NOT NULL,"
            " cell_seq BLOB NOT NULL)");
    execute("CREATE TABLE IF NOT EXISTS changes(room TEXT NOT NULL, seq INTEGER NOT NULL, change TEXT NOT NULL,"
            " PRIMARY KEY(room, seq)) WITHOUT ROWID");
  } catch (const StorageError& error) {
    // The destructor does not run for a constructor that throws, so the handle is closed here.
    sqlite3_close(db_);
    throw StorageError(file + ": " + error.what());
  }
  thread_ = std::thread([this] { run(); });
}

Storage::~Storage() {
  stop();
  sqlite3_close(db_);
}

void Storage::execute(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string why = error ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    throw StorageError(why);
  }
}

std::map<std::string, RoomState> Storage::load_rooms() {
  std::map<std::string, RoomState> rooms;
  Statement snapshots(db_, "SELECT name, seq, doc, cell_seq FROM rooms");
  while (sqlite3_step(snapshots.stmt) == SQLITE_ROW) {
    std::string name = snapshots.column_text(0);
    auto seq = static_cast<std::uint64_t>(sqlite3_column_int64(snapshots.stmt, 1));
    auto read = read_server_message(snapshots.column_text(2), RoomBounds{});
    // The document is stored as a Welcome message. get_if passes a null on, so one test catches
    // both text that fails to read and a message of another kind.
    const Welcome* welcome = std::get_if<Welcome>(std::get_if<Message>(&read));
    if (!welcome || !welcome->doc) throw StorageError("the snapshot of room " + name + " does not read");
    rooms.emplace(name, room_state_of(*welcome->doc, seq, cell_seq_of(snapshots.column_text(3))));
  }
  Statement changes(db_, "SELECT room, seq, change FROM changes ORDER BY room, seq");
  while (sqlite3_step(changes.stmt) == SQLITE_ROW) {
    // A room without a snapshot yet starts from the new room it was.
    auto room = rooms.try_emplace(changes.column_text(0), new_room_state()).first;
    auto seq = static_cast<std::uint64_t>(sqlite3_column_int64(changes.stmt, 1));
    // With a snapshot at seq 40, changes 39 and 40 are already in it and are skipped; 41 has to
    // come next, and 43 straight after 41 is an error.
    if (seq <= room->second.seq) continue;
    RoomState& state = room->second;
    // The bounds come from the document as replayed so far, since an earlier change may have
    // altered them.
    auto read = read_server_message(changes.column_text(2), bounds_of(state.doc));
    const Change* change = std::get_if<Change>(std::get_if<Message>(&read));
    if (!change || seq != state.seq + 1 || !std::holds_alternative<Change>(apply_edit(state, change->id, change->edit)))
      throw StorageError("change " + std::to_string(seq) + " of room " + room->first + " does not apply");
  }
  return rooms;
}

void Storage::queue(Write write) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queued_.push_back(std::move(write));
  }
  wake_.notify_one();
}

void Storage::save_change(const std::string& room, const Change& change, const void* key,
                          std::function<void()> committed) {
  // Queue a room's changes in seq order: if 6 were committed in a group before 5, a crash between
  // the two would leave a gap that load_rooms refuses.
  queue({room, change.seq, false, write_message(change), "", key, std::move(committed)});
}

void Storage::save_snapshot(const std::string& room, const RoomState& state) {
  Welcome welcome;
  welcome.doc = state.doc;
  welcome.viewer = true;
  queue({room, state.seq, true, write_message(welcome), cell_seq_bytes(state.cell_seq), nullptr, {}});
}

void Storage::run() {
  std::vector<Write> writes;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
      // Stopping alone does not end the loop: an empty queue here means that stop was called and
      // every earlier write is committed.
      if (queued_.empty()) return;
      // Everything that came while the last group was being written goes
      // in the next: the groups grow with the load.
      writes.swap(queued_);
    }
    commit(writes);
    writes.clear();
  }
}

void Storage::commit(std::vector<Write>& writes) {
  execute("BEGIN");
  {
    Statement change(db_, "INSERT OR REPLACE INTO changes(room, seq, change) VALUES(?, ?, ?)");
    Statement snapshot(db_, "INSERT OR REPLACE INTO rooms(name, seq, doc, cell_seq) VALUES(?, ?, ?, ?)");
    Statement forget(db_, "DELETE FROM changes WHERE room = ? AND seq <= ?");
    for (const Write& write : writes) {
      if (write.snapshot) {
        snapshot.text(1, write.room);
        snapshot.number(2, write.seq);
        snapshot.text(3, write.text);
        snapshot.blob(4, write.cell_seq);
        snapshot.run(db_);
        // Same transaction as the snapshot, so a crash never leaves one without the other. A
        // snapshot at 43 removes changes up to 43 and keeps 44 and 45.
        forget.text(1, write.room);
        forget.number(2, write.seq);
        forget.run(db_);
      } else {
        change.text(1, write.room);
        change.number(2, write.seq);
        change.text(3, write.text);
        change.run(db_);
      }
    }
  }
  execute("COMMIT");
  // Later writes overwrite earlier ones under their key: with A at 7, A at 8 and B at 3, only the
  // callbacks of A at 8 and B at 3 run, so a callback has to cover the changes before it. The
  // pointers lead into writes, which run clears only afterwards.
  std::map<const void*, const std::function<void()>*> last;
  for (const Write& write : writes)
    if (write.committed) last[write.key] = &write.committed;
  for (const auto& [key, committed] : last) (*committed)();
}

void Storage::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  // A second call, such as the destructor's after an explicit stop, finds nothing to join.
  if (thread_.joinable()) thread_.join();
}
