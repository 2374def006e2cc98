// Learning records in a folder of the test's own: XDG_DATA_HOME points at a fresh temporary folder
// for as long as the fixture lives, the records are kept as the program keeps them, and the wall
// clock stands at a fixed moment (a test moves it day by day).
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "learning_child.h"
#include "platform/learned_view.h"
#include "platform/learning_store.h"

namespace zq_test {

// 2027-01-04 12:00 UTC, a Monday.
inline constexpr std::int64_t kMonday = 1799064000;

class LearningFolder {
 public:
  LearningFolder() {
    char pattern[] = "/tmp/zq-learning-XXXXXX";
    root_ = mkdtemp(pattern);
    if (const char* old = std::getenv("XDG_DATA_HOME")) saved_ = old;
    hadOld_ = std::getenv("XDG_DATA_HOME") != nullptr;
    setenv("XDG_DATA_HOME", root_.c_str(), 1);
    platform::KeepLearningRecords(true);
    platform::test::SetLearningWallClock(kMonday);
    platform::test::SetLearningWaits(50, 50);
  }
  ~LearningFolder() {
    platform::KeepLearningRecords(false);
    platform::test::SetLearningWallClock(0);
    platform::test::SetLearningWaits(0, 0);
    platform::test::LimitLearningPages(0);
    platform::test::OpenLearningReadOnly(false);
    if (hadOld_) {
      setenv("XDG_DATA_HOME", saved_.c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  LearningFolder(const LearningFolder&) = delete;
  LearningFolder& operator=(const LearningFolder&) = delete;

  std::string Root() const { return root_; }
  std::string Folder() const { return root_ + "/zindys-quorble"; }
  std::string Database() const { return Folder() + "/learned.sqlite"; }

 private:
  std::string root_, saved_;
  bool hadOld_ = false;
};

// The card table of the game fixture with the child's name set, played by a learning child.
struct LearningTable {
  explicit LearningTable(const std::string& name = "Tom", std::uint32_t seed = 1)
      : table(GameTable::Opening::Skipped, seed), w(table.w) {
    Name(name);
  }
  void Name(const std::string& latin1) {
    std::snprintf(w.setupRecord.playerName, sizeof w.setupRecord.playerName, "%s", latin1.c_str());
  }
  // Plays games to their ends and back to a new deal; true when each ended as a game should.
  bool PlayGames(LearningChild& child, int games, std::int64_t secondsApart = 0) {
    for (int g = 0; g < games; ++g) {
      for (int clicks = 0; !w.puzzleMode; ++clicks) {
        if (clicks > 2000) return false;
        child.Play(w);
      }
      if (w.playerBooks + w.zindyBooks != 7 || !GameTable::ErrorBoxes().empty()) return false;
      w.BackToGame();
      platform::test::ProcessMessages();
      if (secondsApart) {
        clock += secondsApart;
        platform::test::SetLearningWallClock(clock);
      }
    }
    return true;
  }
  platform::LearningStore& Store() { return w.answers.store; }

  GameTable table;
  TQuorbleWindow& w;
  std::int64_t clock = kMonday;
};

// Counts the lines of `text` that tell of the learning records.
inline int RecordMessages(const std::string& text) {
  int n = 0;
  for (std::size_t at = 0;
       (at = text.find("zindys-quorble: learning records", at)) != std::string::npos; ++at) {
    ++n;
  }
  return n;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The answers of every child in the database, counted with a connection of the test's own.
inline int CountRows(const std::string& database, const char* table = "answer") {
  sqlite3* db = nullptr;
  int n = -1;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    const std::string sql = std::string("SELECT count(*) FROM ") + table;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW) {
      n = sqlite3_column_int(s, 0);
    }
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return n;
}

// Gives every record the child's name, as the game stamps them.
inline std::vector<platform::AnswerRecord> Named(std::vector<platform::AnswerRecord> records,
                                                 const std::string& child) {
  for (auto& r : records) r.child = child;
  return records;
}

// Compares what was recorded with what the child did, at stamps left out.
inline void ExpectSameAnswers(std::vector<platform::AnswerRecord> recorded,
                              const std::vector<platform::AnswerRecord>& expected) {
  ASSERT_EQ(recorded.size(), expected.size());
  for (std::size_t i = 0; i < recorded.size(); ++i) {
    recorded[i].at = expected[i].at;
    ASSERT_EQ(recorded[i], expected[i])
        << "answer " << i << ": asked " << expected[i].asked.a << "+" << expected[i].asked.b
        << ", kind " << int(expected[i].kind) << " recorded as " << int(recorded[i].kind) << ", "
        << recorded[i].ms << " ms against " << expected[i].ms;
  }
}

}  // namespace zq_test
