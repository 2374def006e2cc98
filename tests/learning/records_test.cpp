// What the game records as the child plays: each answer to Zindy's ask with its fact, its kind
// and its time on the game's clock, each of his own asks, per child by name; and nothing of the
// game changes for it.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <set>

#include "learning_fixture.h"
#include "platform/dialog.h"

extern char** environ;

namespace {

using platform::AnswerKind;
using platform::AnswerRecord;
using platform::Fact;
using zq_test::LearningFolder;
using zq_test::LearningTable;

// Lets Zindy ask, as her turn does, and returns when her question ended.
std::uint32_t ZindyAsks(LearningTable& t) {
  t.w.playerTurn = 0;
  t.w.playerAsked = 0;
  t.w.playerMustDraw = 0;
  t.w.ZindyAsks();
  return platform::GetTickCount();
}

TEST(Records, EveryKindOfAnswerWithItsFactKindAndTime) {
  LearningFolder folder;
  LearningTable t("Tom");
  // Kind 1 is 1 + 2, kind 3 is 3 + 2; Zindy holds only kind 3, so that is what she asks for.
  t.table.Lay({.player = {{1, 2}, {3, 1}}, .zindy = {{3, 2}}});
  t.w.KillTimer(1);  // no blink between her question and his click
  const std::uint32_t asked = ZindyAsks(t);
  EXPECT_GE(asked, t.w.speechEndTick) << "timed from her mouth closing, when clicks count again";

  platform::test::AdvanceClock(1234);
  t.table.ClickCard(t.table.PlayerSlot(1));  // another card while holding 3 + 2
  const std::uint32_t comeOn = platform::GetTickCount();
  platform::test::AdvanceClock(500);
  t.table.ClickPond();  // the pond while holding it
  platform::test::AdvanceClock(700);
  t.table.ClickCard(t.table.PlayerSlot(3));  // right: she takes it and asks for 3 + 2 again
  ASSERT_EQ(t.w.playerTurn, 0);
  ASSERT_EQ(t.w.zindyAskedKind, 3);
  platform::test::AdvanceClock(900);
  t.table.ClickCard(t.table.PlayerSlot(1));  // a card without holding it
  platform::test::AdvanceClock(300);
  t.table.ClickPond();  // right: he has none
  ASSERT_TRUE(t.Store().Flush());

  const Fact five{3, 2}, three{1, 2};
  const std::vector<AnswerRecord> expected = {
      {"Tom", zq_test::kMonday, five, 1, 1, AnswerKind::OtherCardWhileHolding, false, three, 1234},
      {"Tom", zq_test::kMonday, five, 1, 2, AnswerKind::PondWhileHolding, true, {}, 500},
      {"Tom", zq_test::kMonday, five, 1, 3, AnswerKind::Right, false, five, 700},
      {"Tom", zq_test::kMonday, five, 0, 1, AnswerKind::CardNotHolding, false, three, 900},
      {"Tom", zq_test::kMonday, five, 0, 2, AnswerKind::Right, true, {}, 300},
  };
  zq_test::ExpectSameAnswers(t.Store().Answers("Tom"), expected);
  EXPECT_NE(comeOn, asked) << "a reminder restarts the time of the next answer";

  // His own ask: the fact of the card he clicked.
  t.table.Lay({.player = {{5, 1}}, .zindy = {{2, 1}}});
  t.table.PlayerToAsk();
  t.table.ClickCard(t.table.PlayerSlot(5));
  ASSERT_TRUE(t.Store().Flush());
  EXPECT_EQ(zq_test::CountRows(folder.Database(), "ask"), 1);
  EXPECT_EQ(t.Store().Figures("Tom", 7).asks, 1);
}

// The learning child's own account of whole games is what the database holds, answer for answer.
TEST(Records, WholeGamesHoldWhatTheChildDid) {
  LearningFolder folder;
  LearningTable t("Zo\xEB", 7);  // Latin-1, as the setup dialog keeps it
  zq_test::LearningChild child(7, 0.55);
  ASSERT_TRUE(t.PlayGames(child, 30));
  ASSERT_TRUE(t.Store().Flush());

  zq_test::ExpectSameAnswers(t.Store().Answers("Zo\u00EB"),
                             zq_test::Named(child.answers, "Zo\u00EB"));
  std::set<AnswerKind> kinds;
  for (const AnswerRecord& r : child.answers) kinds.insert(r.kind);
  EXPECT_EQ(kinds.size(), 4u) << "every kind of answer was given";
  EXPECT_EQ(t.Store().Figures("Zo\u00EB", 7).asks, int(child.asks.size()));
  EXPECT_EQ(t.Store().Children(), std::vector<std::string>{"Zo\u00EB"});
}

// The name typed at the setup dialog, eight letters with a quote and a slash, is the child's key.
TEST(Records, TheNameTypedAtTheSetupDialogIsTheKey) {
  LearningFolder folder;
  LearningTable t("Player", 12);
  platform::test::SetModalScript([](const platform::test::ModalRecord& r) {
    if (r.kind == platform::test::ModalRecord::Kind::Dialog && r.resourceId == 101) {
      r.dialog->TypeText(101, "o'n/e\"xy");  // the text is selected as the dialog opens
    }
    return IDOK;
  });
  t.w.RunSetupDialog();
  platform::test::SetModalScript(zq_test::AnswerToGoOn);
  ASSERT_STREQ(t.w.setupRecord.playerName, "O'n/e\"xy");
  zq_test::LearningChild child(12);
  ASSERT_TRUE(t.PlayGames(child, 2));
  ASSERT_TRUE(t.Store().Flush());
  EXPECT_EQ(t.Store().Children(), std::vector<std::string>{"O'n/e\"xy"});
  zq_test::ExpectSameAnswers(t.Store().Answers("O'n/e\"xy"),
                             zq_test::Named(child.answers, "O'n/e\"xy"));
}

// Names are data: quotes, SQL, slashes, wildcards, emoji, eight letters, none at all.
TEST(Records, NamesAreKeysNeverSqlText) {
  LearningFolder folder;
  const std::vector<std::string> names = {"O'Brien",
                                          "Bo\"b",
                                          "x'); DROP TABLE answer;--",
                                          "a/b\\c",
                                          "../..",
                                          "%_*",
                                          "\xF0\x9F\x98\x80\xF0\x9F\x90\xB1",
                                          "Abcdefgh",
                                          "",
                                          "tom",
                                          "Tom"};
  {
    platform::LearningStore store(folder.Folder());
    for (std::size_t i = 0; i < names.size(); ++i) {
      for (std::size_t n = 0; n <= i; ++n) {
        store.Record(AnswerRecord{
            names[i], 0, {1, 2}, 1, 1, AnswerKind::Right, false, {1, 2}, std::uint32_t(100 + n)});
      }
    }
    store.Forget("%_*");  // no wildcard: only that child
    ASSERT_TRUE(store.Flush());
  }
  platform::LearningStore store(folder.Folder());
  std::vector<std::string> kept = store.Children();
  std::sort(kept.begin(), kept.end());
  std::vector<std::string> wanted = names;
  wanted.erase(std::find(wanted.begin(), wanted.end(), "%_*"));
  std::sort(wanted.begin(), wanted.end());
  EXPECT_EQ(kept, wanted);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == "%_*") continue;
    const auto answers = store.Answers(names[i]);
    EXPECT_EQ(answers.size(), i + 1) << names[i];
    for (const auto& a : answers) EXPECT_EQ(a.child, names[i]);
  }
  EXPECT_TRUE(std::filesystem::exists(folder.Database()));
  for (const auto& entry : std::filesystem::directory_iterator(folder.Folder())) {
    EXPECT_EQ(entry.path().filename().string().rfind("learned.sqlite", 0), 0u)
        << "a file of a name's making: " << entry.path();
  }
}

TEST(Records, MigratesAnOldDatabaseAndLeavesANewerOneAlone) {
  LearningFolder folder;
  std::filesystem::create_directories(folder.Folder());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(folder.Database().c_str(), &db), SQLITE_OK);
  sqlite3_close(db);  // an empty database: version 0
  {
    platform::LearningStore store(folder.Folder());
    store.Record(AnswerRecord{"Ann", 0, {2, 2}, 1, 1, AnswerKind::Right, false, {2, 2}, 800});
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(store.Answers("Ann").size(), 1u);
  }
  ASSERT_EQ(sqlite3_open(folder.Database().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version=99", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);

  testing::internal::CaptureStderr();
  {
    platform::LearningStore store(folder.Folder());
    store.Record(AnswerRecord{"Ann", 0, {3, 3}, 1, 1, AnswerKind::Right, false, {3, 3}, 900});
    EXPECT_FALSE(store.Flush());
  }
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("newer version"), std::string::npos) << said;
  EXPECT_EQ(zq_test::CountRows(folder.Database()), 1) << "the newer database is left as it was";
}

// A second copy of the game writes while this one plays: both keep everything, and the database
// stays whole.
TEST(Records, TwoRunningCopiesShareTheDatabase) {
  LearningFolder folder;
  LearningTable t("Ann", 3);
  zq_test::LearningChild child(3);
  ASSERT_TRUE(t.PlayGames(child, 1));  // the database exists before the other copy starts
  ASSERT_TRUE(t.Store().Flush());

  pid_t peer = 0;
  const std::string folderPath = folder.Folder();
  const char* argv[] = {LEARNING_PEER, "write", folderPath.c_str(), "Bob", "3000", nullptr};
  ASSERT_EQ(posix_spawn(&peer, LEARNING_PEER, nullptr, nullptr, const_cast<char**>(argv), environ),
            0);
  ASSERT_TRUE(t.PlayGames(child, 10));
  int status = 0;
  ASSERT_EQ(waitpid(peer, &status, 0), peer);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(t.Store().Flush());

  EXPECT_EQ(t.Store().Answers("Bob").size(), 3000u);
  zq_test::ExpectSameAnswers(t.Store().Answers("Ann"), zq_test::Named(child.answers, "Ann"));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(folder.Database().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* check = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
  sqlite3_finalize(check);
  sqlite3_close(db);
}

// One copy of the game forgets a child while another still plays with him: his next answers are
// kept, under his name made anew.
TEST(Records, AChildForgottenByAnotherCopyIsKeptAnew) {
  LearningFolder folder;
  platform::LearningStore playing(folder.Folder()), forgetting(folder.Folder());
  const AnswerRecord answer{"Ann", 0, {1, 1}, 1, 1, AnswerKind::Right, false, {1, 1}, 600};
  playing.Record(answer);
  ASSERT_TRUE(playing.Flush());
  forgetting.Forget("Ann");
  ASSERT_TRUE(forgetting.Flush());
  testing::internal::CaptureStderr();
  playing.Record(answer);
  EXPECT_TRUE(playing.Flush());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(playing.Answers("Ann").size(), 1u);
}

// The same games, with records kept and without: Zindy says the same at the same ticks, and the
// tables end alike.
TEST(Records, TheGameIsTheSameWithRecordsKept) {
  auto play = [](bool keep) {
    std::unique_ptr<LearningFolder> folder;
    if (keep) folder = std::make_unique<LearningFolder>();
    LearningTable t("Tom", 11);
    zq_test::LearningChild child(11);
    const std::size_t mark = t.table.SoundMark();
    EXPECT_TRUE(t.PlayGames(child, 5));
    std::string account;
    for (const auto& s : t.table.SoundsSince(mark))
      account += std::to_string(s.tick) + " " + s.clip + "\n";
    EXPECT_EQ(t.Store().Keeping(), keep);
    return account + t.table.Describe();
  };
  const std::string without = play(false);
  EXPECT_EQ(play(true), without);
}

}  // namespace
