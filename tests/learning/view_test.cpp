// The grown-ups' view, opened as a grown-up opens it (F9, or the window menu's command, through the
// window's message loop): its figures and colours follow from the records, its CSV reads back as
// the records, and children are kept apart and forgotten one at a time.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QWidget>
#include <ctime>
#include <functional>
#include <map>

#include "learning_fixture.h"
#include "platform/window_impl.h"

namespace {

using platform::AnswerKind;
using platform::AnswerRecord;
using zq_test::LearningFolder;
using zq_test::LearningTable;

// Opens the view through the window and runs `inside` while it is up; message boxes are answered
// from `answers` by caption.
void WithView(LearningTable& t, unsigned how, const std::function<void()>& inside,
              std::map<std::string, int> answers = {}) {
  bool shown = false;
  // The script runs whenever a modal would open, and its return value is the button pressed. It
  // holds references to locals of this function, so it has to be replaced again before the
  // function returns.
  platform::test::SetModalScript([&](const platform::test::ModalRecord& r) {
    if (r.resourceId == platform::kLearnedViewId) {
      shown = true;
      EXPECT_NE(r.caption.find("learned"), std::string::npos);
      EXPECT_NE(platform::test::LearnedView(), nullptr);
      inside();
      return IDOK;
    }
    // A box raised by `inside` comes back into this same script while the view is still up, so it
    // is answered here; a caption not in the map gets the usual answer.
    const auto it = answers.find(r.caption);
    return it != answers.end() ? it->second : zq_test::AnswerToGoOn(r);
  });
  const TMessage message =
      how == WM_KEYDOWN ? TMessage{WM_KEYDOWN, VK_F9, {}} : TMessage{WM_COMMAND, CM_LEARNED, {}};
  platform::test::Post(t.w, message);
  // Posting only queues the message. The view opens, `inside` runs and the view closes, all within
  // this call, so `shown` is settled once it returns.
  platform::test::ProcessMessages();
  platform::test::SetModalScript(zq_test::AnswerToGoOn);
  EXPECT_TRUE(shown);
  EXPECT_EQ(platform::test::LearnedView(), nullptr) << "the view is gone once closed";
}

// A wrong answer is made as a click on the pond, with `clicked` still set to the fact. The time
// stays 0, so a test that needs answers on different days moves the wall clock before recording.
AnswerRecord Answer(platform::Fact fact, bool right, std::uint32_t ms, int held = 1,
                    int attempt = 1) {
  return AnswerRecord{"Ann",  0,       fact,
                      held,   attempt, right ? AnswerKind::Right : AnswerKind::PondWhileHolding,
                      !right, fact,    ms};
}

TEST(LearnedView, FiguresAndColoursFollowFromTheRecords) {
  LearningFolder folder;
  LearningTable t("Ann");
  platform::LearningStore& store = t.Store();
  // The median covers right answers only, and -1 stands for having none. For 1+1 the five right
  // answers take 500 to 900 ms, which gives 700; all ten together would give 1000.
  struct Case {
    platform::Fact fact;
    int answers, right;
    int medianMs;
    std::uint32_t colour;
  };
  // Times are 500 ms + 100 ms for each answer; the median of an even count is the upper one.
  const Case cases[] = {
      {{3, 4}, 9, 9, 900, 0xC9C9C9},     // under ten answers: grey, whatever the rate
      {{2, 5}, 10, 10, 1000, 0x55B06E},  // all right: green
      {{1, 1}, 10, 5, 700, 0xF1C24F},    // half: amber
      {{6, 6}, 12, 0, -1, 0xE06C5F},     // none: red
      {{0, 3}, 0, 0, -1, 0xEEEBE6},      // never asked while he held it: pale
  };
  int day = 0;
  for (const Case& c : cases) {
    // Each case gets a day of its own, Monday to Friday. The last case records nothing but still
    // moves the clock, so the extra answers below fall on Friday, `days[4]`.
    platform::test::SetLearningWallClock(zq_test::kMonday + 86400 * day++);
    // The first `c.right` answers are the right ones, so they are also the quickest.
    for (int i = 0; i < c.answers; ++i)
      store.Record(Answer(c.fact, i < c.right, std::uint32_t(500 + 100 * i)));
  }
  // Second answers, and answers about a card he did not hold, are not in the grid.
  for (int i = 0; i < 20; ++i) {
    store.Record(Answer({0, 3}, true, 100, 1, 2));
    store.Record(Answer({0, 3}, false, 100, 0, 1));
  }
  ASSERT_TRUE(store.Flush());

  const platform::ChildFigures f = store.Figures("Ann", platform::kLearnedDays);
  for (const Case& c : cases) {
    const platform::FactFigures& fact = f.facts[c.fact.a][c.fact.b];
    EXPECT_EQ(fact.answers, c.answers) << c.fact.a << "+" << c.fact.b;
    EXPECT_EQ(fact.right, c.right) << c.fact.a << "+" << c.fact.b;
    EXPECT_EQ(fact.medianMs, c.medianMs) << c.fact.a << "+" << c.fact.b;
    EXPECT_EQ(platform::FactColour(fact), c.colour) << c.fact.a << "+" << c.fact.b;
  }
  // The grid's answers are 9 + 10 + 10 + 12 = 41. The 20 first answers without the card count here
  // too, the 20 second answers do not. Those 20 were all wrong, so the right ones stay 9 + 10 + 5
  // = 24.
  EXPECT_EQ(f.answers, 41 + 20);
  EXPECT_EQ(f.right, 24);
  ASSERT_EQ(f.days.size(), 5u);
  EXPECT_EQ(f.days[1].answers, 10);
  EXPECT_EQ(f.days[1].right, 10);
  EXPECT_EQ(f.days[4].answers, 20) << "the last day's first answers, held or not";

  // The grid shows those colours where the facts lie.
  platform::test::SetLearningWallClock(zq_test::kMonday + 86400 * 5);
  WithView(t, WM_KEYDOWN, [&] {
    EXPECT_EQ(platform::test::LearnedChild(), "Ann");
    const QImage picture = platform::test::LearnedView()->grab().toImage();
    for (const Case& c : cases) {
      int x = 0, y = 0;
      platform::test::LearnedCellCentre(c.fact.a, c.fact.b, x, y);
      // The mask drops the alpha byte that QImage puts above red, green and blue; with it no pixel
      // would equal a six-digit colour.
      EXPECT_EQ(picture.pixel(x - 14, y) & 0xFFFFFF, c.colour) << c.fact.a << "+" << c.fact.b;
    }
  });
}

// Parses RFC 4180 text into rows of fields.
std::vector<std::vector<std::string>> ParseCsv(std::string text) {
  // Left in place, the UTF-8 byte order mark would become part of the first heading, "child".
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  // There is at least one row with one field from the start, so `rows.back().back()` is valid even
  // for the first character.
  std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Taken anew for each character, because adding a field or a row can move the strings and
    // leave an older reference dangling.
    std::string& field = rows.back().back();
    if (quoted) {
      // The doubled quote must be tested before the closing one: `"a"",b"` reads as `a",b`, with
      // its comma kept because the field is still open.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().emplace_back();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      rows.emplace_back(1);
      ++i;
    } else {
      field += c;
    }
  }
  // A line end opens a new row, so text that closes with one leaves a row of one empty field
  // behind. "a,b\r\n" thus gives one row, as "a,b" does, and empty text gives none.
  if (rows.back().size() == 1 && rows.back()[0].empty()) rows.pop_back();
  return rows;
}

std::string Fact(const platform::Fact& f) {
  return std::to_string(f.a) + "+" + std::to_string(f.b);
}

TEST(LearnedView, CsvReadsBackAsTheRecords) {
  LearningFolder folder;
  // A name with a quote, a comma and an accent, which a spreadsheet would take for a formula.
  const std::string name = "=Jo\",\xE9", utf8 = "=Jo\",\u00E9";
  // The window holds the name in Latin-1, where the accent is one byte; the store and the CSV are
  // asked for it in UTF-8, where it is two.
  LearningTable t(name, 5);
  zq_test::LearningChild child(5, 0.5);
  // The clock moves 20 hours after each game, so the stamps differ in both date and hour.
  ASSERT_TRUE(t.PlayGames(child, 8, 3600 * 20));
  const std::string path = folder.Root() + "/answers.csv";
  WithView(t, WM_COMMAND, [&] { EXPECT_TRUE(platform::test::SaveLearnedCsv(path)); });

  const auto rows = ParseCsv(zq_test::ReadFile(path));
  const auto records = t.Store().Answers(utf8);
  zq_test::ExpectSameAnswers(records, zq_test::Named(child.answers, utf8));
  // This has to end the test on a mismatch, since the rows are indexed by record below; the extra
  // row is the heading.
  ASSERT_EQ(rows.size(), records.size() + 1);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"child", "time", "sum", "fact", "held", "attempt",
                                               "answer", "clicked", "ms"}));
  for (std::size_t i = 0; i < records.size(); ++i) {
    const AnswerRecord& r = records[i];
    const std::vector<std::string>& row = rows[i + 1];
    ASSERT_EQ(row.size(), 9u);
    EXPECT_EQ(row[0], "'" + utf8) << "shown as text, not run as a formula";
    std::tm local{};
    ASSERT_NE(strptime(row[1].c_str(), "%Y-%m-%d %H:%M:%S", &local), nullptr) << row[1];
    // The column is local time. With -1, mktime works out itself whether summer time applies; the
    // 0 from the initialiser would claim that it does not.
    local.tm_isdst = -1;
    EXPECT_EQ(std::int64_t(mktime(&local)), r.at);
    EXPECT_EQ(row[2], std::to_string(r.asked.Sum()));
    EXPECT_EQ(row[3], Fact(r.asked));
    EXPECT_EQ(row[4], std::to_string(r.held));
    EXPECT_EQ(row[5], std::to_string(r.attempt));
    EXPECT_EQ(row[6], platform::AnswerKindName(r.kind));
    EXPECT_EQ(row[7], r.clickedPond ? "pond" : Fact(r.clicked));
    EXPECT_EQ(row[8], std::to_string(r.ms));
  }
}

TEST(LearnedView, ChildrenAreKeptApartAndForgottenOneAtATime) {
  LearningFolder folder;
  LearningTable t("Annelise", 9);
  zq_test::LearningChild ann(9), bob(10, 0.9);
  ASSERT_TRUE(t.PlayGames(ann, 3));
  t.Name("Bob");
  platform::test::SetLearningWallClock(zq_test::kMonday + 86400);  // the next day
  ASSERT_TRUE(t.PlayGames(bob, 3));
  platform::LearningStore& store = t.Store();
  ASSERT_TRUE(store.Flush());
  zq_test::ExpectSameAnswers(store.Answers("Annelise"), zq_test::Named(ann.answers, "Annelise"));
  zq_test::ExpectSameAnswers(store.Answers("Bob"), zq_test::Named(bob.answers, "Bob"));
  // The second argument is pasted after FROM, so it can carry a condition. Figures count first
  // answers only, hence the filter on the attempt.
  EXPECT_EQ(store.Figures("Bob", 7).answers + store.Figures("Annelise", 7).answers,
            zq_test::CountRows(folder.Database(), "answer WHERE attempt = 1"));

  // Goes the whole way through the view; `answer` is the button pressed in the confirmation box,
  // which the script finds by its caption.
  auto forget = [&](int answer) {
    WithView(t, WM_KEYDOWN,
             [&] {
               EXPECT_EQ(platform::test::LearnedChild(), "Bob") << "the child playing comes first";
               platform::test::ChooseLearnedChild("Annelise");
               EXPECT_EQ(platform::test::LearnedChild(), "Annelise");
               platform::test::ForgetLearnedChild();
             },
             {{"Forget this child", answer}});
  };
  // Refusing comes first, while there is still a child to keep; the same steps with Yes must then
  // remove her alone.
  forget(IDNO);
  // Bob played a day later and is listed first, although the alphabet would put him second.
  EXPECT_EQ(store.Children(), (std::vector<std::string>{"Bob", "Annelise"}));
  forget(IDYES);
  EXPECT_EQ(store.Children(), std::vector<std::string>{"Bob"});
  EXPECT_TRUE(store.Answers("Annelise").empty());
  zq_test::ExpectSameAnswers(store.Answers("Bob"), zq_test::Named(bob.answers, "Bob"));
  EXPECT_EQ(zq_test::CountRows(folder.Database(), "ask"), int(bob.asks.size()));
  // SQLite can leave deleted text in unused pages or in the write-ahead log, where no query shows
  // it, so the raw bytes are searched. A log that does not exist reads as empty and passes.
  for (const char* file : {"", "-wal"}) {
    EXPECT_EQ(zq_test::ReadFile(folder.Database() + file).find("Annelise"), std::string::npos)
        << "the name is gone from learned.sqlite" << file;
  }
}

// A name that looks like markup is shown as typed.
TEST(LearnedView, ANameIsShownAsItIsTyped) {
  LearningFolder folder;
  LearningTable t("<b>Z</b>");
  t.Store().Record(
      AnswerRecord{"<b>Z</b>", 0, {1, 1}, 1, 1, AnswerKind::Right, false, {1, 1}, 900});
  WithView(t, WM_KEYDOWN, [&] {
    bool shown = false;
    for (const QLabel* label : platform::test::LearnedView()->findChildren<QLabel*>()) {
      if (label->text() != "What <b>Z</b> has learned") continue;
      // QLabel's default format guesses from the text and would render the tags as bold, so the
      // format is checked as well as the text.
      shown = label->textFormat() == Qt::PlainText;
    }
    EXPECT_TRUE(shown);
  });
}

// The window's menu (Shift+F10) has the entry, with F9 beside it, and choosing it opens the view.
TEST(LearnedView, TheWindowMenuOpensIt) {
  LearningFolder folder;
  LearningTable t("Ann");
  t.w.Create();
  platform::test::ProcessMessages();
  QWidget* widget = t.w.Impl().widget.data();
  ASSERT_NE(widget, nullptr);
  // sendEvent delivers at once and does not take ownership, so the event can live on the stack.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_F10, Qt::ShiftModifier);
  QApplication::sendEvent(widget, &press);
  QAction* entry = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    // An open popup menu is a top-level widget of its own, so it is looked for among those and not
    // under the window.
    if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->isVisible()) {
      for (QAction* action : menu->actions()) {
        if (action->text() == "For grown-ups: what has been learned") entry = action;
      }
    }
  }
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->shortcut(), QKeySequence(Qt::Key_F9));
  bool shown = false;
  platform::test::SetModalScript([&](const platform::test::ModalRecord& r) {
    // Accumulated with |=, so that a later modal of another kind cannot clear it.
    shown |= r.resourceId == platform::kLearnedViewId;
    return IDOK;
  });
  entry->trigger();
  platform::test::ProcessMessages();
  platform::test::SetModalScript(zq_test::AnswerToGoOn);
  EXPECT_TRUE(shown);
}

}  // namespace
