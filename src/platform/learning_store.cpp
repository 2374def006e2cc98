// The learning records in SQLite: one writer thread owns the writing connection, opens the database
// (setting aside a damaged one), brings its schema up to date and writes what the game hands it;
// the reading is in learning_figures.cpp. Every value reaches SQL as a bound parameter.
#include "platform/learning_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <variant>

#include "platform/learning_sqlite.h"

namespace platform {
using namespace sqlite;

namespace {

namespace fs = std::filesystem;

constexpr int kSchemaVersion = 1;
constexpr int kBusyWaitMs = 2000;
// While the database cannot take records they wait in memory, up to this many (about a thousand
// games); later ones are dropped.
constexpr std::size_t kMostWaiting = 20000;
constexpr auto kRetryAfter = std::chrono::seconds(5);

std::atomic<bool> keepRecords{false};
std::atomic<std::int64_t> testWallClock{0};
std::atomic<int> testPageLimit{0};
std::atomic<bool> testReadOnly{false};
std::atomic<int> testBusyWaitMs{0};
std::atomic<int> testRetryMs{0};

// Migrations: entry v takes a database of version v to version v + 1.
constexpr const char* kMigrations[kSchemaVersion] = {
    R"(CREATE TABLE child(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, seen INTEGER NOT NULL);
       CREATE TABLE answer(
         id INTEGER PRIMARY KEY,
         child INTEGER NOT NULL REFERENCES child(id),
         at INTEGER NOT NULL, day INTEGER NOT NULL,
         a INTEGER NOT NULL, b INTEGER NOT NULL, held INTEGER NOT NULL,
         attempt INTEGER NOT NULL, kind INTEGER NOT NULL,
         clicked_a INTEGER, clicked_b INTEGER, ms INTEGER NOT NULL);
       CREATE INDEX answer_by_child ON answer(child, attempt);
       CREATE TABLE ask(
         id INTEGER PRIMARY KEY,
         child INTEGER NOT NULL REFERENCES child(id),
         at INTEGER NOT NULL, day INTEGER NOT NULL, a INTEGER NOT NULL, b INTEGER NOT NULL);
       CREATE INDEX ask_by_child ON ask(child);)",
};

// Days since 1970-01-01 of a civil date.
int DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// What went wrong, by the kind of fault: each is told once a run.
enum class Fault { Folder, Damaged, Locked, ReadOnly, Full, Newer, Failed, Dropped };

bool IsDamage(int rc) {
  const int primary = rc & 0xFF;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

Fault FaultOf(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Fault::Locked;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
    case SQLITE_AUTH: return Fault::ReadOnly;
    case SQLITE_FULL: return Fault::Full;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return Fault::Damaged;
    default: return Fault::Failed;
  }
}

}  // namespace

const char* AnswerKindName(AnswerKind kind) {
  switch (kind) {
    case AnswerKind::Right: return "right";
    case AnswerKind::OtherCardWhileHolding: return "another card while holding it";
    case AnswerKind::CardNotHolding: return "a card without holding it";
    case AnswerKind::PondWhileHolding: return "the pond while holding it";
  }
  return "";
}

void KeepLearningRecords(bool keep) { keepRecords = keep; }

std::string UserLearningFolder() {
  // As freedesktop.org has it for XDG_DATA_HOME: unset, empty or relative means the default.
  const char* data = std::getenv("XDG_DATA_HOME");
  fs::path base;
  if (data && data[0] == '/') {
    base = data;
  } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    base = fs::path(home) / ".local" / "share";
  } else {
    return {};
  }
  return (base / "zindys-quorble").string();
}

int LocalDay(std::int64_t seconds) {
  const std::time_t t = std::time_t(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  return DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::string Latin1ToUtf8(std::string_view text) {
  std::string utf8;
  for (const char byte : text) {
    const auto c = static_cast<unsigned char>(byte);
    if (c < 0x80) {
      utf8 += char(c);
    } else {
      utf8 += char(0xC0 | (c >> 6));
      utf8 += char(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

std::int64_t LearningNow() {
  const std::int64_t test = testWallClock.load();
  return test != 0 ? test : std::int64_t(std::time(nullptr));
}

// ======================================================================================== writer

struct ForgetRecord {
  std::string child;
};
using Entry = std::variant<AnswerRecord, AskRecord, ForgetRecord>;

class LearningStore::Writer {
 public:
  explicit Writer(std::string path) : path_(std::move(path)), thread_([this] { Run(); }) {}

  ~Writer() {
    {
      std::lock_guard lock(m_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

  void Add(Entry entry) {
    {
      std::lock_guard lock(m_);
      if (queue_.size() >= kMostWaiting) {
        ++dropped_;
        return;
      }
      queue_.push_back(std::move(entry));
      ++queued_;
    }
    wake_.notify_all();
  }

  bool Flush(int limitMs) {
    std::unique_lock lock(m_);
    const std::uint64_t target = queued_;
    const std::uint64_t triesBefore = triesStarted_;
    // Done when everything up to now is written, or a try begun since has failed.
    done_.wait_for(lock, std::chrono::milliseconds(limitMs),
                   [&] { return written_ >= target || (failing_ && lastTry_ > triesBefore); });
    return written_ >= target;
  }

 private:
  void Run() {
    std::unique_lock lock(m_);
    for (;;) {
      if (failing_) {
        const auto retry = testRetryMs > 0 ? std::chrono::milliseconds(testRetryMs.load())
                                           : std::chrono::milliseconds(kRetryAfter);
        wake_.wait_for(lock, retry, [&] { return stopping_; });
      } else {
        wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      }
      if (!queue_.empty()) {
        std::vector<Entry> batch(std::make_move_iterator(queue_.begin()),
                                 std::make_move_iterator(queue_.end()));
        queue_.clear();
        const std::uint64_t thisTry = ++triesStarted_;
        lock.unlock();
        const bool ok = WriteBatch(batch);
        lock.lock();
        if (ok) {
          written_ += batch.size();
        } else {
          // Back in front of what came meanwhile, in order, for the next try.
          queue_.insert(queue_.begin(), std::make_move_iterator(batch.begin()),
                        std::make_move_iterator(batch.end()));
        }
        failing_ = !ok;
        lastTry_ = thisTry;
        done_.notify_all();
      }
      if (stopping_ && (queue_.empty() || failing_)) break;
    }
    const std::size_t lost = queue_.size() + dropped_;
    lock.unlock();
    if (lost > 0) {
      std::fprintf(stderr, "zindys-quorble: %zu learning records could not be kept in %s\n", lost,
                   path_.c_str());
    }
  }

  void Tell(Fault fault, const std::string& what) {
    if (!told_.insert(fault).second) return;
    std::fprintf(stderr, "zindys-quorble: learning records (%s): %s; the game goes on\n",
                 path_.c_str(), what.c_str());
  }

  void TellError(int rc) {
    // The folder or the schema's version has been told of already, and is why.
    if (told_.count(Fault::Folder) || told_.count(Fault::Newer)) return;
    const Fault fault = FaultOf(rc);
    const char* what = fault == Fault::Locked     ? "the database is locked by another program; "
                                                    "answers wait in memory until it is free"
                       : fault == Fault::ReadOnly ? "the database cannot be written; answers "
                                                    "wait in memory"
                       : fault == Fault::Full     ? "the disk is full; answers wait in memory"
                                                  : nullptr;
    Tell(fault, what ? what : std::string("cannot write: ") + sqlite3_errstr(rc));
  }

  // A database that cannot be read is moved out of the way, with its journal files, so that
  // nothing of it is lost, and a fresh one takes its place.
  void SetAside(int rc) {
    db_.Close();
    ids_.clear();
    const std::string aside = path_ + ".damaged-" + std::to_string(LearningNow());
    std::error_code error;
    fs::rename(path_, aside, error);
    for (const char* suffix : {"-wal", "-shm"}) {
      std::error_code ignored;
      fs::rename(path_ + suffix, aside + suffix, ignored);
    }
    if (error) {
      Tell(Fault::Damaged, std::string("the database is damaged (") + sqlite3_errstr(rc) +
                               ") and cannot be moved aside: " + error.message());
    } else {
      Tell(Fault::Damaged, std::string("the database was damaged (") + sqlite3_errstr(rc) +
                               "); kept as " + aside + ", and a new one begun");
    }
  }

  // The writing connection, opened (and the schema brought up to date) at the first need.
  int Open() {
    if (db_.handle) return SQLITE_OK;
    std::error_code error;
    fs::create_directories(fs::path(path_).parent_path(), error);
    if (error) {
      Tell(Fault::Folder, "cannot make its folder: " + error.message());
      return SQLITE_CANTOPEN;
    }
    if (!UsableFile(path_)) {
      Tell(Fault::Folder, "something other than a file stands in its place, and is left alone");
      return SQLITE_CANTOPEN;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
      const int rc = TryOpen();
      if (rc == SQLITE_OK || !IsDamage(rc) || attempt == 1) return rc;
      SetAside(rc);
    }
    return SQLITE_ERROR;
  }

  int TryOpen() {
    const int flags =
        testReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    int rc = sqlite3_open_v2(path_.c_str(), &db_.handle, flags, nullptr);
    auto fail = [&](int code) {
      db_.Close();
      return code;
    };
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(db_.handle, 1);
    sqlite3_busy_timeout(db_.handle, testBusyWaitMs > 0 ? testBusyWaitMs.load() : kBusyWaitMs);
    // Two running copies of the game write through the same file: WAL lets them, and lets the
    // view read while one writes.
    if ((rc = Exec(db_.handle, "PRAGMA journal_mode=WAL")) != SQLITE_OK) return fail(rc);
    Exec(db_.handle, "PRAGMA synchronous=NORMAL");
    // Small transactions: the log is folded into the database every hundred pages, and kept at
    // that size on disk.
    Exec(db_.handle, "PRAGMA wal_autocheckpoint=100");
    Exec(db_.handle, "PRAGMA journal_size_limit=409600");
    Exec(db_.handle, "PRAGMA foreign_keys=ON");
    {
      Statement check(db_.handle, "PRAGMA quick_check");
      if (!check.Ok()) return fail(check.Error());
      rc = check.Step();
      if (rc != SQLITE_ROW) return fail(rc);
      if (check.Text(0) != "ok") return fail(SQLITE_CORRUPT);
    }
    if ((rc = Migrate()) != SQLITE_OK) return fail(rc);
    if (testPageLimit > 0) {
      Exec(db_.handle, ("PRAGMA max_page_count=" + std::to_string(testPageLimit.load())).c_str());
    }
    return SQLITE_OK;
  }

  int Migrate() {
    Statement version(db_.handle, "PRAGMA user_version");
    if (version.Step() != SQLITE_ROW) return version.Error() ? version.Error() : SQLITE_ERROR;
    const int from = int(version.Int(0));
    if (from > kSchemaVersion) {
      Tell(Fault::Newer,
           "the database was made by a newer version of the game and is left as "
           "it is");
      return SQLITE_READONLY;
    }
    for (int v = from; v < kSchemaVersion; ++v) {
      int rc = Exec(db_.handle, "BEGIN IMMEDIATE");
      if (rc == SQLITE_OK) rc = Exec(db_.handle, kMigrations[v]);
      if (rc == SQLITE_OK)
        rc = Exec(db_.handle, ("PRAGMA user_version=" + std::to_string(v + 1)).c_str());
      if (rc == SQLITE_OK) rc = Exec(db_.handle, "COMMIT");
      if (rc != SQLITE_OK) {
        Exec(db_.handle, "ROLLBACK");
        return rc;
      }
    }
    return SQLITE_OK;
  }

  // The child's row id, made at his first record.
  int ChildId(const std::string& name, std::int64_t at, std::int64_t& id) {
    if (const auto it = ids_.find(name); it != ids_.end()) {
      id = it->second;
    } else {
      Statement insert(db_.handle, "INSERT OR IGNORE INTO child(name, seen) VALUES(?, ?)");
      if (const int rc = insert.Bind(1, name).Bind(2, at).Run(); rc != SQLITE_DONE) return rc;
      Statement find(db_.handle, "SELECT id FROM child WHERE name = ?");
      find.Bind(1, name);
      if (const int rc = find.Step(); rc != SQLITE_ROW)
        return rc == SQLITE_DONE ? SQLITE_ERROR : rc;
      id = find.Int(0);
      ids_[name] = id;
    }
    Statement seen(db_.handle, "UPDATE child SET seen = max(seen, ?) WHERE id = ?");
    const int rc = seen.Bind(1, at).Bind(2, id).Run();
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  int Write(const Entry& entry, Statement& answer, Statement& ask) {
    std::int64_t child = 0;
    int rc = SQLITE_OK;
    if (const auto* r = std::get_if<AnswerRecord>(&entry)) {
      if ((rc = ChildId(r->child, r->at, child)) != SQLITE_OK) return rc;
      answer.Bind(1, child).Bind(2, r->at).Bind(3, LocalDay(r->at)).Bind(4, r->asked.a);
      answer.Bind(5, r->asked.b).Bind(6, r->held).Bind(7, r->attempt).Bind(8, int(r->kind));
      if (r->clickedPond) {
        answer.BindNull(9).BindNull(10);
      } else {
        answer.Bind(9, r->clicked.a).Bind(10, r->clicked.b);
      }
      answer.Bind(11, std::int64_t(r->ms));
      rc = answer.Run();
    } else if (const auto* k = std::get_if<AskRecord>(&entry)) {
      if ((rc = ChildId(k->child, k->at, child)) != SQLITE_OK) return rc;
      ask.Bind(1, child).Bind(2, k->at).Bind(3, LocalDay(k->at)).Bind(4, k->fact.a);
      rc = ask.Bind(5, k->fact.b).Run();
    } else {
      const auto& f = std::get<ForgetRecord>(entry);
      ids_.erase(f.child);
      for (const char* sql :
           {"DELETE FROM answer WHERE child IN (SELECT id FROM child WHERE name = ?)",
            "DELETE FROM ask WHERE child IN (SELECT id FROM child WHERE name = ?)",
            "DELETE FROM child WHERE name = ?"}) {
        Statement forget(db_.handle, sql);
        if ((rc = forget.Bind(1, f.child).Run()) != SQLITE_DONE) return rc;
      }
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  bool WriteBatch(const std::vector<Entry>& batch) {
    int rc = Open();
    if (rc == SQLITE_OK) {
      rc = WriteInOneTransaction(batch);
      // Another copy of the game forgot a child this one had seen: his row is made anew.
      if ((rc & 0xFF) == SQLITE_CONSTRAINT) rc = WriteInOneTransaction(batch);
      if (IsDamage(rc)) {  // damaged since it was opened
        SetAside(rc);
        rc = Open();
        if (rc == SQLITE_OK) rc = WriteInOneTransaction(batch);
      }
    }
    if (rc != SQLITE_OK) {
      TellError(rc);
      // A lock, a full disk or a read-only medium may be gone at the next try: open afresh then.
      db_.Close();
      ids_.clear();
    }
    return rc == SQLITE_OK;
  }

  int WriteInOneTransaction(const std::vector<Entry>& batch) {
    bool forgets = false;
    for (const Entry& e : batch) forgets |= std::holds_alternative<ForgetRecord>(e);
    // What a grown-up asked to forget is overwritten on disk, not only unlinked from the tables.
    if (forgets) Exec(db_.handle, "PRAGMA secure_delete=ON");
    int rc = Exec(db_.handle, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) return rc;
    {
      Statement answer(db_.handle,
                       "INSERT INTO answer(child, at, day, a, b, held, attempt, kind, clicked_a, "
                       "clicked_b, ms) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
      Statement ask(db_.handle, "INSERT INTO ask(child, at, day, a, b) VALUES(?, ?, ?, ?, ?)");
      rc = !answer.Ok() ? answer.Error() : !ask.Ok() ? ask.Error() : SQLITE_OK;
      for (std::size_t i = 0; rc == SQLITE_OK && i < batch.size(); ++i) {
        rc = Write(batch[i], answer, ask);
      }
    }
    if (rc == SQLITE_OK) rc = Exec(db_.handle, "COMMIT");
    if (rc != SQLITE_OK) {
      Exec(db_.handle, "ROLLBACK");
      ids_.clear();  // a child made in the rolled-back transaction is gone again
    }
    if (forgets) {
      Exec(db_.handle, "PRAGMA secure_delete=OFF");
      // Nor is it left in the write-ahead log.
      if (rc == SQLITE_OK) Exec(db_.handle, "PRAGMA wal_checkpoint(TRUNCATE)");
    }
    return rc;
  }

  const std::string path_;
  Db db_;  // the writer thread's alone
  std::map<std::string, std::int64_t> ids_;
  std::set<Fault> told_;

  std::mutex m_;
  std::condition_variable wake_, done_;
  std::deque<Entry> queue_;
  std::uint64_t queued_ = 0, written_ = 0, triesStarted_ = 0, lastTry_ = 0;
  std::size_t dropped_ = 0;
  bool failing_ = false;
  bool stopping_ = false;
  std::thread thread_;  // last: it starts once everything above is ready
};

// ========================================================================================= store

LearningStore::LearningStore(std::string folder) : folder_(std::move(folder)) {
  if (folder_.empty() && keepRecords) folder_ = UserLearningFolder();
}

LearningStore::~LearningStore() = default;

std::string LearningStore::DatabasePath() const {
  return folder_.empty() ? std::string() : (fs::path(folder_) / kLearningFileName).string();
}

void LearningStore::Record(AnswerRecord answer) {
  if (!Keeping()) return;
  if (answer.at == 0) answer.at = LearningNow();
  if (!writer_) writer_ = std::make_unique<Writer>(DatabasePath());
  writer_->Add(std::move(answer));
}

void LearningStore::Record(AskRecord ask) {
  if (!Keeping()) return;
  if (ask.at == 0) ask.at = LearningNow();
  if (!writer_) writer_ = std::make_unique<Writer>(DatabasePath());
  writer_->Add(std::move(ask));
}

void LearningStore::Forget(const std::string& child) {
  if (!Keeping()) return;
  if (!writer_) writer_ = std::make_unique<Writer>(DatabasePath());
  writer_->Add(ForgetRecord{child});
}

bool LearningStore::Flush(int limitMs) { return writer_ ? writer_->Flush(limitMs) : true; }

}  // namespace platform

namespace platform::test {
void SetLearningWallClock(std::int64_t seconds) { testWallClock = seconds; }
void LimitLearningPages(int pages) { testPageLimit = pages; }
void OpenLearningReadOnly(bool on) { testReadOnly = on; }
void SetLearningWaits(int busyMs, int retryMs) {
  testBusyWaitMs = busyMs;
  testRetryMs = retryMs;
}
}  // namespace platform::test
