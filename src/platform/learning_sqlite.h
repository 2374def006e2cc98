// What the learning records' two sides share: the writer, and the reading of figures on the
// caller's thread. Owners of SQLite's handles, the database's file name, and the clock records are
// stamped with. Private to the platform layer.
#pragma once

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <string>

namespace platform {

inline constexpr const char* kLearningFileName = "learned.sqlite";

// Seconds since the epoch: the wall clock, or the tests' (SetLearningWallClock).
std::int64_t LearningNow();

namespace sqlite {

// Only a regular file (or a link to one) is a database; one not there yet is made by the first
// write. Anything else in its place is left alone: opening a FIFO would wait for a writer for ever.
inline bool UsableFile(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return errno == ENOENT;
  return S_ISREG(info.st_mode);
}

struct Db {
  sqlite3* handle = nullptr;
  Db() = default;
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;
  ~Db() { Close(); }
  void Close() {
    sqlite3_close_v2(handle);
    handle = nullptr;
  }
};

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr); }
  ~Statement() { sqlite3_finalize(s_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool Ok() const { return rc_ == SQLITE_OK; }
  int Error() const { return rc_; }
  Statement& Bind(int i, std::int64_t v) {
    sqlite3_bind_int64(s_, i, v);
    return *this;
  }
  Statement& Bind(int i, const std::string& v) {
    sqlite3_bind_text(s_, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& BindNull(int i) {
    sqlite3_bind_null(s_, i);
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or the error.
  int Step() { return s_ ? sqlite3_step(s_) : rc_; }
  int Run() {
    const int rc = Step();
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
    return rc == SQLITE_ROW ? SQLITE_DONE : rc;
  }
  std::int64_t Int(int column) const { return sqlite3_column_int64(s_, column); }
  bool Null(int column) const { return sqlite3_column_type(s_, column) == SQLITE_NULL; }
  std::string Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s_, column));
    return text ? std::string(text, std::size_t(sqlite3_column_bytes(s_, column))) : std::string();
  }

 private:
  sqlite3_stmt* s_ = nullptr;
  int rc_ = SQLITE_OK;
};

inline int Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

}  // namespace sqlite
}  // namespace platform
