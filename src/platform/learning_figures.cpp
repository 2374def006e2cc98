// The learning records read for the grown-ups: the children, one child's figures and his answers,
// each from a read-only connection of its own.
#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>

#include "platform/learning_sqlite.h"
#include "platform/learning_store.h"

namespace platform {
using namespace sqlite;

namespace {

// Opens the database for reading only; null when there is none (yet) or it cannot be read.
bool OpenForReading(Db& db, const std::string& path) {
  std::error_code error;
  // The existence test cannot be left to UsableFile, which accepts a missing file because the
  // writer will create it; a reader has to stop here. An empty path means the store keeps no
  // records.
  if (path.empty() || !std::filesystem::exists(path, error) || !UsableFile(path)) return false;
  if (sqlite3_open_v2(path.c_str(), &db.handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite can hand back a handle even when opening fails, and it must still be closed.
    db.Close();
    return false;
  }
  sqlite3_busy_timeout(db.handle, 500);
  return true;
}

// Reorders the caller's vector, so use it only once the order no longer matters. An even count
// gives the upper of the two middle values: 100, 200, 300, 400 has index 4 / 2 = 2, so 300.
int Median(std::vector<int>& values) {
  if (values.empty()) return -1;
  const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

}  // namespace

std::vector<std::string> LearningStore::Children() const {
  Db db;
  std::vector<std::string> names;
  if (!OpenForReading(db, DatabasePath())) return names;
  Statement s(db.handle, "SELECT name FROM child ORDER BY seen DESC, name");
  while (s.Step() == SQLITE_ROW) names.push_back(s.Text(0));
  return names;
}

ChildFigures LearningStore::Figures(const std::string& child, int lastDays) const {
  ChildFigures figures;
  figures.child = child;
  Db db;
  if (!OpenForReading(db, DatabasePath())) return figures;
  figures.today = LocalDay(LearningNow());
  // Today counts as one of the days: with today 100 and lastDays 7 the first is 94.
  const int firstDay = figures.today - lastDays + 1;
  std::vector<int> factTimes[kAddends][kAddends];
  // Keyed by day, so the loop that fills figures.days runs in date order; a day without answers
  // gets no entry.
  std::map<int, std::pair<DayFigures, std::vector<int>>> days;
  Statement s(db.handle,
              "SELECT a, b, held, kind, ms, day FROM answer WHERE attempt = 1 AND child = "
              "(SELECT id FROM child WHERE name = ?)");
  s.Bind(1, child);
  while (s.Step() == SQLITE_ROW) {
    const int a = int(s.Int(0)), b = int(s.Int(1)), ms = int(s.Int(4)), day = int(s.Int(5));
    const bool right = s.Int(3) == int(AnswerKind::Right);
    ++figures.answers;
    figures.right += right;
    // Answers given while holding none of the kind count in the totals and the days, but not for
    // the fact. The range tests keep stored addends from indexing outside the 7 by 7 arrays.
    if (s.Int(2) > 0 && a >= 0 && a < kAddends && b >= 0 && b < kAddends) {
      FactFigures& fact = figures.facts[a][b];
      ++fact.answers;
      if (right) {
        ++fact.right;
        factTimes[a][b].push_back(ms);
      }
    }
    if (day >= firstDay) {
      auto& [d, times] = days[day];
      d.day = day;
      ++d.answers;
      d.right += right;
      // Right and wrong answers alike go into a day's median, whereas a fact's median takes the
      // right ones only.
      times.push_back(ms);
    }
  }
  for (int a = 0; a < kAddends; ++a) {
    for (int b = 0; b < kAddends; ++b) figures.facts[a][b].medianMs = Median(factTimes[a][b]);
  }
  for (auto& [day, entry] : days) {
    entry.first.medianMs = Median(entry.second);
    figures.days.push_back(entry.first);
  }
  Statement asks(db.handle,
                 "SELECT count(*) FROM ask WHERE child = (SELECT id FROM child WHERE name = ?)");
  asks.Bind(1, child);
  // count(*) yields a row even for an unknown name, with 0.
  if (asks.Step() == SQLITE_ROW) figures.asks = int(asks.Int(0));
  return figures;
}

std::vector<AnswerRecord> LearningStore::Answers(const std::string& child) const {
  std::vector<AnswerRecord> answers;
  Db db;
  if (!OpenForReading(db, DatabasePath())) return answers;
  Statement s(db.handle,
              "SELECT at, a, b, held, attempt, kind, clicked_a, clicked_b, ms FROM answer WHERE "
              "child = (SELECT id FROM child WHERE name = ?) ORDER BY id");
  s.Bind(1, child);
  while (s.Step() == SQLITE_ROW) {
    AnswerRecord r;
    r.child = child;
    r.at = s.Int(0);
    r.asked = Fact{int(s.Int(1)), int(s.Int(2))};
    r.held = int(s.Int(3));
    r.attempt = int(s.Int(4));
    // A stored kind outside the enum is pulled to the nearest end, so 9 becomes 3.
    r.kind = AnswerKind(std::clamp(int(s.Int(5)), 0, kAnswerKinds - 1));
    // The writer stores both clicked columns as null for the pond, so testing one is enough.
    r.clickedPond = s.Null(6);
    if (!r.clickedPond) r.clicked = Fact{int(s.Int(6)), int(s.Int(7))};
    r.ms = std::uint32_t(s.Int(8));
    answers.push_back(std::move(r));
  }
  return answers;
}

}  // namespace platform
