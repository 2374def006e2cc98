// A database that is garbage, damaged, locked by another program, read-only, or on a full disk,
// and a data folder that cannot be made: the child plays a whole game as ever, the fault is told
// once on standard error, and nothing written before is lost.
//
// A full disk is an SQLite page limit (the same SQLITE_FULL that a disk without room gives); a
// read-only medium is the database opened read-only, as SQLite opens one there (the tests run as
// root, whom file modes do not stop); the folder that cannot be made lies under /proc.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "learning_fixture.h"

extern char** environ;

namespace {

using platform::AnswerKind;
using platform::AnswerRecord;
using zq_test::LearningFolder;
using zq_test::LearningTable;

// Records `n` answers for "Before" and closes the database, as an earlier run of the game did.
void EarlierRun(const LearningFolder& folder, int n) {
  platform::LearningStore store(folder.Folder());
  for (int i = 0; i < n; ++i) {
    store.Record(AnswerRecord{
        "Before", 0, {2, 3}, 1, 1, AnswerKind::Right, false, {2, 3}, std::uint32_t(700 + i)});
  }
  ASSERT_TRUE(store.Flush());
}

// Plays whole games for "Tom" while capturing standard error; returns what was said there once
// the store had done what it could.
std::string PlayAGame(zq_test::LearningChild& child, int games = 1,
                      const std::function<void(LearningTable&)>& after = {}) {
  testing::internal::CaptureStderr();
  {
    LearningTable t("Tom", 4);
    EXPECT_TRUE(t.PlayGames(child, games)) << "the games played to their ends";
    t.Store().Flush();
    if (after) after(t);
  }
  return testing::internal::GetCapturedStderr();
}

TEST(Faults, AGarbageFileIsSetAsideAndAFreshDatabaseBegun) {
  LearningFolder folder;
  std::filesystem::create_directories(folder.Folder());
  std::string garbage;
  for (int i = 0; i < 500; ++i) garbage += "not a database, only words. ";
  { std::ofstream(folder.Database(), std::ios::binary) << garbage; }

  zq_test::LearningChild child(4);
  const std::string said = PlayAGame(child);
  EXPECT_EQ(zq_test::RecordMessages(said), 1) << said;
  EXPECT_NE(said.find("damaged"), std::string::npos) << said;

  int asides = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Folder())) {
    if (entry.path().filename().string().rfind("learned.sqlite.damaged-", 0) != 0) continue;
    ++asides;
    EXPECT_EQ(zq_test::ReadFile(entry.path()), garbage) << "kept byte for byte";
  }
  EXPECT_EQ(asides, 1);
  platform::LearningStore store(folder.Folder());
  zq_test::ExpectSameAnswers(store.Answers("Tom"), zq_test::Named(child.answers, "Tom"));
}

TEST(Faults, ADamagedDatabaseIsSetAsideWithItsRecords) {
  LearningFolder folder;
  EarlierRun(folder, 2000);
  const auto size = std::filesystem::file_size(folder.Database());
  ASSERT_GT(size, 8192u);
  {  // a page in the middle overwritten
    std::fstream file(folder.Database(), std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(std::streamoff(size / 2 / 4096 * 4096));
    file << std::string(4096, '\x5A');
  }
  const std::string damaged = zq_test::ReadFile(folder.Database());

  zq_test::LearningChild child(4);
  const std::string said = PlayAGame(child);
  EXPECT_EQ(zq_test::RecordMessages(said), 1) << said;
  bool kept = false;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Folder())) {
    kept |= entry.path().filename().string().rfind("learned.sqlite.damaged-", 0) == 0 &&
            zq_test::ReadFile(entry.path()) == damaged;
  }
  EXPECT_TRUE(kept) << "the damaged file is kept as it was, for a grown-up to recover";
  platform::LearningStore store(folder.Folder());
  EXPECT_EQ(store.Answers("Tom").size(), child.answers.size());
}

// Another program holds the database locked for the whole game; once it lets go, everything the
// game recorded meanwhile is written, after what was there before.
TEST(Faults, ALockedDatabaseWaitsAndLosesNothing) {
  LearningFolder folder;
  EarlierRun(folder, 100);

  int toPeer[2], fromPeer[2];
  ASSERT_EQ(pipe(toPeer), 0);
  ASSERT_EQ(pipe(fromPeer), 0);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, toPeer[0], 0);
  posix_spawn_file_actions_adddup2(&files, fromPeer[1], 1);
  posix_spawn_file_actions_addclose(&files, toPeer[1]);
  posix_spawn_file_actions_addclose(&files, fromPeer[0]);
  const std::string database = folder.Database();
  const char* argv[] = {LEARNING_PEER, "lock", database.c_str(), nullptr};
  pid_t peer = 0;
  ASSERT_EQ(posix_spawn(&peer, LEARNING_PEER, &files, nullptr, const_cast<char**>(argv), environ),
            0);
  posix_spawn_file_actions_destroy(&files);
  close(toPeer[0]);
  close(fromPeer[1]);
  char locked[8] = {};
  ASSERT_EQ(read(fromPeer[0], locked, 7), 7);
  ASSERT_STREQ(locked, "locked\n");

  zq_test::LearningChild child(4);
  const std::string said = PlayAGame(child, 1, [&](LearningTable& t) {
    EXPECT_FALSE(t.Store().Flush()) << "nothing could be written while it was locked";
    close(toPeer[1]);  // the other program lets go
    int status = 0;
    EXPECT_EQ(waitpid(peer, &status, 0), peer);
    EXPECT_TRUE(t.Store().Flush());
  });
  close(fromPeer[0]);
  EXPECT_EQ(zq_test::RecordMessages(said), 1) << said;
  EXPECT_NE(said.find("locked"), std::string::npos) << said;

  platform::LearningStore store(folder.Folder());
  EXPECT_EQ(store.Answers("Before").size(), 100u);
  zq_test::ExpectSameAnswers(store.Answers("Tom"), zq_test::Named(child.answers, "Tom"));
}

TEST(Faults, AReadOnlyDatabaseKeepsWhatItHas) {
  LearningFolder folder;
  EarlierRun(folder, 100);
  const std::string before = zq_test::ReadFile(folder.Database());
  platform::test::OpenLearningReadOnly(true);
  zq_test::LearningChild child(4);
  const std::string said = PlayAGame(child);
  EXPECT_EQ(zq_test::RecordMessages(said), 1) << said;
  EXPECT_NE(said.find("cannot be written"), std::string::npos) << said;
  EXPECT_NE(said.find("could not be kept"), std::string::npos) << "and at the end, how many not";
  EXPECT_EQ(zq_test::ReadFile(folder.Database()), before);
  platform::test::OpenLearningReadOnly(false);
  EXPECT_EQ(platform::LearningStore(folder.Folder()).Answers("Before").size(), 100u);
}

// No folder can be made, or a FIFO or a folder stands where the database should (a FIFO would
// hold the game for ever if it were opened): nothing is touched, and the game plays.
TEST(Faults, NoPlaceForTheDatabaseStillLetsTheGamePlay) {
  enum class Place { Unmakeable, Fifo, Folder };
  for (const Place place : {Place::Unmakeable, Place::Fifo, Place::Folder}) {
    LearningFolder folder;
    std::filesystem::create_directories(folder.Folder());
    if (place == Place::Unmakeable) setenv("XDG_DATA_HOME", "/proc/self/no-such-place", 1);
    if (place == Place::Fifo) {
      ASSERT_EQ(mkfifo(folder.Database().c_str(), 0600), 0);
    }
    if (place == Place::Folder) std::filesystem::create_directory(folder.Database());
    zq_test::LearningChild child(4);
    const std::string said = PlayAGame(child, 1, [&](LearningTable& t) {
      EXPECT_TRUE(t.Store().Children().empty());
      EXPECT_EQ(t.Store().Figures("Tom", 7).answers, 0);
    });
    EXPECT_EQ(zq_test::RecordMessages(said), 1) << said;
    EXPECT_NE(said.find(place == Place::Unmakeable ? "cannot make its folder" : "left alone"),
              std::string::npos)
        << said;
    if (place == Place::Fifo) {
      struct stat info {};
      EXPECT_EQ(stat(folder.Database().c_str(), &info), 0);
      EXPECT_TRUE(S_ISFIFO(info.st_mode));
    }
  }
}

// The disk fills up during the game: what fitted is kept, the rest waits, and is written once
// there is room again.
TEST(Faults, AFullDiskLosesNothingWrittenBefore) {
  LearningFolder folder;
  EarlierRun(folder, 1000);
  // The earlier run went on until the disk was full: not a byte of room is left in any page.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(folder.Database().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &s, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  const int full = sqlite3_column_int(s, 0);
  sqlite3_finalize(s);
  const std::string limit = "PRAGMA max_page_count=" + std::to_string(full);
  ASSERT_EQ(sqlite3_exec(db, limit.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  ASSERT_EQ(
      sqlite3_prepare_v2(db,
                         "INSERT INTO answer(child, at, day, a, b, held, attempt, kind, "
                         "clicked_a, clicked_b, ms) VALUES(1, 0, 0, 2, 3, 1, 1, 0, 2, 3, 700)",
                         -1, &s, nullptr),
      SQLITE_OK);
  int before = 1000, rc = SQLITE_OK;
  while ((rc = sqlite3_step(s)) == SQLITE_DONE) {
    ++before;
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_FULL);
  platform::test::LimitLearningPages(full);

  zq_test::LearningChild child(4);
  const std::string said = PlayAGame(child, 1, [&](LearningTable& t) {
    EXPECT_FALSE(t.Store().Flush());
    platform::test::LimitLearningPages(0);  // room again
    EXPECT_TRUE(t.Store().Flush());
  });
  EXPECT_EQ(zq_test::RecordMessages(said), 1) << said;
  EXPECT_NE(said.find("disk is full"), std::string::npos) << said;
  platform::LearningStore store(folder.Folder());
  EXPECT_EQ(store.Answers("Before").size(), std::size_t(before));
  zq_test::ExpectSameAnswers(store.Answers("Tom"), zq_test::Named(child.answers, "Tom"));
}

}  // namespace
