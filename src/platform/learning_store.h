// What the child has answered, kept for the grown-ups on this machine alone: an SQLite database
// in the user's data folder ($XDG_DATA_HOME/zindys-quorble/learned.sqlite). Records are handed to
// a writer thread, so that recording never waits for the disk; a database that is damaged is set
// aside and a new one begun, one that is locked, read-only or full keeps the records in memory
// until it can take them, and the game goes on in every case. Each fault is told once on
// standard error.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The child's answer to Zindy's ask, by what he clicked.
enum class AnswerKind : int {
  Right = 0,                  // his cards of that sum, or the pond when he has none
  OtherCardWhileHolding = 1,  // another card although he holds the sum
  CardNotHolding = 2,         // a card although he holds none of the sum
  PondWhileHolding = 3,       // the pond although he holds the sum
};
constexpr int kAnswerKinds = 4;
const char* AnswerKindName(AnswerKind kind);  // as the CSV spells it

// An addition fact as the cards print it.
struct Fact {
  int a = 0, b = 0;
  int Sum() const { return a + b; }
  friend bool operator==(const Fact&, const Fact&) = default;
};

struct AnswerRecord {
  std::string child;    // UTF-8
  std::int64_t at = 0;  // seconds since the epoch; stamped when recorded
  Fact asked;           // the kind she asked for: the sum and the addends it carries
  int held = 0;         // his cards of that kind when he answered
  int attempt = 1;      // 1: the first answer to this ask
  AnswerKind kind = AnswerKind::Right;
  bool clickedPond = false;
  Fact clicked;          // the card he clicked (not for the pond)
  std::uint32_t ms = 0;  // from the end of her question (or reminder) to the click
  friend bool operator==(const AnswerRecord&, const AnswerRecord&) = default;
};

// A fact the child asked Zindy for in his turn.
struct AskRecord {
  std::string child;
  std::int64_t at = 0;
  Fact fact;
};

// Figures of one fact: first answers to asks of it while the child held it.
struct FactFigures {
  int answers = 0;
  int right = 0;
  int medianMs = -1;  // of the right ones; -1 when there is none
};
// Facts of the cards: addends 0..6 each way.
constexpr int kAddends = 7;
constexpr int kFactsShownWithFewer = 10;  // below this many answers a fact's rate is not shown

struct DayFigures {
  int day = 0;      // days since 1970-01-01, local time
  int answers = 0;  // first answers to every ask
  int right = 0;
  int medianMs = -1;
};

struct ChildFigures {
  std::string child;
  FactFigures facts[kAddends][kAddends];  // [a][b]
  std::vector<DayFigures> days;           // days that have answers, in order, up to today
  int today = 0;
  int answers = 0;  // first answers
  int right = 0;
  int asks = 0;
};

class LearningStore {
 public:
  // Records are kept in `folder`; empty: the user's data folder when the program keeps records
  // (KeepLearningRecords), else nowhere.
  explicit LearningStore(std::string folder = {});
  ~LearningStore();  // writes what is still waiting, then closes
  LearningStore(const LearningStore&) = delete;
  LearningStore& operator=(const LearningStore&) = delete;

  bool Keeping() const { return !folder_.empty(); }
  const std::string& Folder() const { return folder_; }
  std::string DatabasePath() const;

  // Queued for the writer thread; never waits for the disk.
  void Record(AnswerRecord answer);
  void Record(AskRecord ask);
  // Removes every record of the child (after the records queued before it).
  void Forget(const std::string& child);
  // Waits until what was queued has been written, or a try to write it has failed, or `limitMs`
  // have passed; true when it is written.
  bool Flush(int limitMs = 10000);

  // Reading, on the caller's thread, from the database as written so far.
  std::vector<std::string> Children() const;  // most recently seen first
  ChildFigures Figures(const std::string& child, int lastDays) const;
  std::vector<AnswerRecord> Answers(const std::string& child) const;
  // Every answer of the child as CSV; false when the file could not be written.
  bool SaveCsv(const std::string& child, const std::string& path) const;

 private:
  class Writer;
  std::string folder_;
  std::unique_ptr<Writer> writer_;
};

// The program itself keeps records in the user's data folder; other programs built on the game
// (tests, benchmarks, tools) keep none unless they ask.
void KeepLearningRecords(bool keep = true);
// $XDG_DATA_HOME/zindys-quorble, or ~/.local/share/zindys-quorble.
std::string UserLearningFolder();
// The local day (days since 1970-01-01) of a moment.
int LocalDay(std::int64_t secondsSinceEpoch);
// What a Latin-1 name (as the setup dialog keeps it) is in UTF-8.
std::string Latin1ToUtf8(std::string_view text);

}  // namespace platform

namespace platform::test {
// The wall clock the records are stamped with (seconds since the epoch); 0: the real one.
void SetLearningWallClock(std::int64_t seconds);
// Faults for the tests: the database may grow to `pages` pages only (0: no limit), as on a full
// disk; it is opened read-only, as on a read-only medium; a locked database is waited for
// `busyMs` and a database that failed is tried again after `retryMs` (the program waits two
// seconds and tries again after five; 0 restores those).
void LimitLearningPages(int pages);
void OpenLearningReadOnly(bool on);
void SetLearningWaits(int busyMs, int retryMs);
}  // namespace platform::test
