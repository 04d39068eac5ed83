/*
 * Keeps the page history in an SQLite file served by a worker thread. Run makes the folders and
 * opens the file with OpenAndRead. If that fails, it sets the file aside and opens a fresh one. It
 * then publishes the rows for TakeRows and loops, taking the rows Put queued in `waiting_` and
 * writing each batch in one transaction. All state is shared under `mutex_`, and `changed_` wakes
 * both sides. Flush waits for `read_`, an empty queue and no write in progress, and the destructor
 * sets `stopping_`, which Run obeys only once the queue is empty.
 */
#include "storage/history_database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

namespace tavern {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS pages("
    " address TEXT PRIMARY KEY NOT NULL,"
    " title TEXT NOT NULL DEFAULT '',"
    " visits INTEGER NOT NULL DEFAULT 0,"
    " last_visit INTEGER NOT NULL DEFAULT 0)";
// Conflicts on the primary key `address` overwrite title, visits and last_visit rather than adding
// to them, so each Put replaces the whole row.
constexpr const char* kPutRow =
    "INSERT INTO pages(address, title, visits, last_visit) VALUES(?1, ?2, ?3, ?4)"
    " ON CONFLICT(address) DO UPDATE SET title = excluded.title,"
    " visits = excluded.visits, last_visit = excluded.last_visit";
// Another run of the program may hold the file for a write of its own.
constexpr int kBusyMilliseconds = 5000;

// These deleters let every early return close the handle or finalize the statement.
struct CloseDatabase {
  void operator()(sqlite3* database) const { sqlite3_close(database); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;

struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

Statement Prepare(sqlite3* database, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  // On a failed prepare the pointer stays null, which callers test as an empty Statement.
  sqlite3_prepare_v2(database, sql, -1, &statement, nullptr);
  return Statement(statement);
}

bool Execute(sqlite3* database, const char* sql) {
  return sqlite3_exec(database, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string Column(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

// Makes the folders of `path` that are missing, 0700 each.
void MakeFolders(const std::string& path) {
  // Only the parents are made: for "/h/s/history.db" this makes "/h" and "/h/s", leaving the last
  // part as the file.
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    mkdir(path.substr(0, slash).c_str(), 0700);
  }
}

// Makes `path` a private (0600) regular file of the user's own, empty where
// it was missing; false when it is anything else. The journal SQLite writes
// beside it takes its mode.
bool MakePrivateFile(const std::string& path) {
  // O_NOFOLLOW makes the open fail on a symbolic link, and fchmod narrows any wider mode an
  // existing file had.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  struct stat status;
  const bool own = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                   status.st_uid == geteuid() && fchmod(fd, 0600) == 0;
  close(fd);
  return own;
}

// Opens the history at `path` and reads its rows; nullptr when the file is
// no history that can be read and written.
Database OpenAndRead(const std::string& path, std::vector<HistoryRow>& rows) {
  if (!MakePrivateFile(path)) return nullptr;
  sqlite3* opened = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW;
  Database database(sqlite3_open_v2(path.c_str(), &opened, flags, nullptr) == SQLITE_OK ? opened
                                                                                        : nullptr);
  if (!database) {
    // sqlite3_open_v2 may hand back a handle even when it fails, and that handle still has to be
    // closed.
    sqlite3_close(opened);
    return nullptr;
  }
  // Another connection's lock is waited on for up to 5 seconds instead of failing at once with
  // SQLITE_BUSY.
  sqlite3_busy_timeout(database.get(), kBusyMilliseconds);
  if (!Execute(database.get(), kSchema)) return nullptr;
  // A file damaged inside reads as a history until the damaged page is met.
  Statement check = Prepare(database.get(), "PRAGMA quick_check");
  if (!check || sqlite3_step(check.get()) != SQLITE_ROW || Column(check.get(), 0) != "ok") {
    return nullptr;
  }
  check.reset();
  // In SQLite, LIMIT -1 OFFSET n selects every row after the first n. With 50,003 rows, the 3 with
  // the oldest last_visit (ties broken by fewer visits, then address) are deleted.
  const std::string prune =
      "DELETE FROM pages WHERE address IN (SELECT address FROM pages"
      " ORDER BY last_visit DESC, visits DESC, address LIMIT -1 OFFSET " +
      std::to_string(HistoryDatabase::kMostPages) + ")";
  if (!Execute(database.get(), prune.c_str())) return nullptr;
  Statement select =
      Prepare(database.get(), "SELECT address, title, visits, last_visit FROM pages");
  if (!select) return nullptr;
  int step;
  while ((step = sqlite3_step(select.get())) == SQLITE_ROW) {
    rows.push_back(HistoryRow{Column(select.get(), 0), Column(select.get(), 1),
                              sqlite3_column_int64(select.get(), 2),
                              sqlite3_column_int64(select.get(), 3)});
  }
  // An error part way through the table is treated like a damaged file.
  if (step != SQLITE_DONE) return nullptr;
  return database;
}

// Sets the file at `path` aside as PATH.broken (replacing an older one),
// with what SQLite left beside it.
void SetAside(const std::string& path) {
  const std::string aside = path + ".broken";
  if (std::rename(path.c_str(), aside.c_str()) == 0) {
    std::fprintf(stderr, "tavern-browser: the history %s cannot be read; set aside as %s\n",
                 path.c_str(), aside.c_str());
  }
  // The old file's journal, WAL and shared-memory files are removed, so the file opened anew at
  // `path` starts without them.
  for (const char* beside : {"-journal", "-wal", "-shm"}) unlink((path + beside).c_str());
}

bool Write(sqlite3* database, const std::vector<HistoryRow>& rows) {
  // IMMEDIATE takes the write lock at once, so any busy waiting happens here. Running the batch in
  // one transaction means a failed row rolls back the whole batch.
  if (!Execute(database, "BEGIN IMMEDIATE")) return false;
  Statement put = Prepare(database, kPutRow);
  bool written = put != nullptr;
  for (const HistoryRow& row : rows) {
    if (!written) break;
    // SQLITE_STATIC is enough because `row` outlives the step, and the reset clears the statement
    // before the next row.
    sqlite3_bind_text(put.get(), 1, row.address.data(), static_cast<int>(row.address.size()),
                      SQLITE_STATIC);
    sqlite3_bind_text(put.get(), 2, row.title.data(), static_cast<int>(row.title.size()),
                      SQLITE_STATIC);
    sqlite3_bind_int64(put.get(), 3, row.visits);
    sqlite3_bind_int64(put.get(), 4, row.last_visit);
    written = sqlite3_step(put.get()) == SQLITE_DONE;
    sqlite3_reset(put.get());
  }
  put.reset();
  // Gives false when any row failed, or when COMMIT or ROLLBACK itself failed.
  return Execute(database, written ? "COMMIT" : "ROLLBACK") && written;
}

}  // namespace

// `thread_` is the last member, so Run starts only after the mutex, the condition variable and the
// flags are built.
HistoryDatabase::HistoryDatabase(std::string path)
    : path_(std::move(path)), thread_([this] { Run(); }) {}

HistoryDatabase::~HistoryDatabase() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

std::optional<std::vector<HistoryRow>> HistoryDatabase::TakeRows() {
  std::lock_guard lock(mutex_);
  // The exchange leaves nullopt behind, so only the first call after the read gets the rows.
  return std::exchange(read_rows_, std::nullopt);
}

void HistoryDatabase::Put(HistoryRow row) {
  {
    std::lock_guard lock(mutex_);
    waiting_.push_back(std::move(row));
  }
  changed_.notify_all();
}

void HistoryDatabase::Flush() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return read_ && waiting_.empty() && !writing_; });
}

void HistoryDatabase::Run() {
  MakeFolders(path_);
  std::vector<HistoryRow> rows;
  Database database = OpenAndRead(path_, rows);
  if (!database) {
    // Drops any rows read before the failure.
    rows.clear();
    SetAside(path_);
    // If this second open also fails, `database` stays null, and batches are still taken and
    // dropped so that Flush and the destructor do not hang.
    database = OpenAndRead(path_, rows);
  }
  {
    std::lock_guard lock(mutex_);
    read_rows_ = std::move(rows);
    read_ = true;
  }
  changed_.notify_all();
  for (;;) {
    std::vector<HistoryRow> batch;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      // The thread ends only on a stop with nothing queued; rows put before the destructor ran are
      // written first.
      if (waiting_.empty()) return;
      // The swap takes every queued row at once, so Put never waits on the disk. `writing_` keeps
      // Flush from returning between the swap and the write.
      batch.swap(waiting_);
      writing_ = true;
    }
    if (database && !Write(database.get(), batch)) {
      std::fprintf(stderr, "tavern-browser: the history %s could not be written: %s\n",
                   path_.c_str(), sqlite3_errmsg(database.get()));
    }
    {
      std::lock_guard lock(mutex_);
      writing_ = false;
    }
    changed_.notify_all();
  }
}

}  // namespace tavern
