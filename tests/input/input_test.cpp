// The hit map of the card table and the puzzle screen, the pointer over them, Zindy reading a
// card on a right click, and the flush of mouse messages that piled up behind an action.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <qpa/qwindowsysteminterface.h>
#include <string>
#include <vector>

#include "game/turn_common.h"
#include "input_fixture.h"

namespace zq_test {
namespace {

using platform::GetTickCount;
using platform::test::ModalRecord;
using platform::test::SoundLog;

class Input : public InputTest {};

TEST_F(Input, ARightClickReadsTheCardOfTheSlotUnderThePointer) {
  struct Case {
    int x, y, slot;  // slot 0: no card is read
  } cases[] = {{69, 400, 0},  {70, 400, 1},  {139, 400, 1}, {140, 400, 2}, {345, 373, 4},
               {559, 453, 7}, {560, 400, 0}, {100, 372, 0}, {100, 454, 0}, {300, 300, 0}};
  for (const Case& c : cases) {
    platform::test::ClearSoundLog();
    Click(c.x, c.y, true);
    const std::vector<std::string> expected =
        c.slot ? std::vector<std::string>{"thats.wav", std::to_string(c.slot) + ".wav"}
               : std::vector<std::string>{};
    EXPECT_EQ(Said(), expected) << "right click at " << c.x << ", " << c.y;
  }
}

// During his turn a left click on a card asks for it: Zindy reads its two addends, here the
// slot's number less one, "plus" and one.
TEST_F(Input, ALeftClickAsksForTheCardOfTheSlotUnderThePointer) {
  struct Case {
    int x, y, slot;
  } cases[] = {{69, 400, 0},  {70, 373, 1},  {139, 400, 1}, {140, 400, 2},
               {559, 453, 7}, {560, 400, 0}, {300, 372, 0}};
  for (const Case& c : cases) {
    DealSevenKinds();
    platform::test::ClearSoundLog();
    Click(c.x, c.y);
    if (c.slot == 0) {
      EXPECT_EQ(Said(), std::vector<std::string>{}) << c.x << ", " << c.y;
      EXPECT_EQ(w->playerAsked, 0);
      continue;
    }
    const std::vector<std::string> reading{std::to_string(c.slot - 1) + ".wav", "plus.wav",
                                           "1.wav"};
    const std::vector<std::string> said = Said();
    ASSERT_GE(said.size(), 3u) << c.x << ", " << c.y;
    EXPECT_EQ(std::vector<std::string>(said.begin(), said.begin() + 3), reading)
        << c.x << ", " << c.y;
    EXPECT_EQ(w->playerAskedKind, c.slot);
  }
}

// The first click draws for him and passes the turn; the second, made while Zindy still spoke, is
// dropped. Made afterwards, the same click answers her.
TEST_F(Input, TwoQuickClicksOnThePondWhileZindySpeaksActOnce) {
  w->Seed(3);
  w->playerAsked = w->playerMustDraw = 1;
  w->playerAskedKind = 1;
  platform::test::PostClick(*w, 300, 300);
  platform::test::PostClick(*w, 310, 310);
  platform::test::ProcessMessages();
  ASSERT_EQ(w->playerTurn, 0) << "the seed must give a card that passes the turn";
  EXPECT_EQ(w->cardsDrawn, 7 + 1 + 1);  // his card, then the first card of her empty hand
  EXPECT_FALSE(Heard("oops.wav"));
  Click(310, 310);
  EXPECT_TRUE(Heard("oops.wav")) << "he holds what she asks for";
}

TEST_F(Input, ReadingACardIsThatsAPauseAndItsValue) {
  const std::uint32_t start = GetTickCount();
  w->SayCard(6);
  ASSERT_EQ(SoundLog().size(), 2u);
  EXPECT_EQ(SoundLog()[0].tick, start);
  EXPECT_EQ(SoundLog()[1].tick, start + 1000 + 250);  // 870 ms of mouth in 200 ms frames
  EXPECT_EQ(GetTickCount(), start + 1000 + 250 + 600);
  EXPECT_EQ(w->speechEndTick - w->speechStartTick, 450u);

  w->playerHand[6] = HandSlot{};
  platform::test::ClearSoundLog();
  w->SayCard(6);
  EXPECT_TRUE(SoundLog().empty());
  EXPECT_EQ(GetTickCount(), start + 1850);
}

// A left click that starts a card-table action throws away the mouse messages queued behind it:
// a right click made meanwhile is never read out. The stop button, clicks elsewhere and the
// puzzle's clicks keep them.
TEST_F(Input, TheClicksMadeWhileAnActionRanAreDropped) {
  struct Case {
    const char* place;
    int x, y;
    bool puzzle, dropped;
  } cases[] = {
      {"Zindy", 300, 100, false, true},
      {"help button", 30, 420, false, true},
      {"pond", 300, 300, false, true},
      {"player's slot 1", 100, 400, false, true},
      {"stop button (No)", 600, 420, false, false},
      {"nowhere", 10, 10, false, false},
      {"past slot 7", 560, 400, false, false},
      {"puzzle's button 4", 60, 430, true, false},
      {"puzzle board", 300, 200, true, false},
  };
  answer = [](const ModalRecord& r) {
    if (r.caption == "Quit") return IDNO;
    return r.kind == ModalRecord::Kind::Dialog && r.resourceId == 104 ? IDCANCEL : IDOK;
  };
  for (const Case& c : cases) {
    DealSevenKinds();
    w->puzzleMode = c.puzzle;
    platform::test::ClearSoundLog();
    platform::test::PostClick(*w, c.x, c.y);
    platform::test::PostClick(*w, 215, 400, true);  // a card of value 3
    platform::test::ProcessMessages();
    EXPECT_EQ(Heard("thats.wav"), !c.dropped) << c.place;
    w->puzzleMode = 0;
  }
}

// The same with the mouse events the window system sends to the window.
TEST_F(Input, TheWindowSystemsClicksMadeMeanwhileAreDroppedToo) {
  ASSERT_TRUE(w->Create());
  platform::test::ProcessMessages();
  auto rightClickOnSlot3 = [this] {
    // Game pixel (215, 400) at whatever scale the window came up at.
    const QPointF at = platform::DeviceRect(w->Impl().layout, QRect(215, 400, 1, 1)).center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QCoreApplication::postEvent(
          w->Impl().widget,
          new QMouseEvent(type, at, at, Qt::RightButton, Qt::RightButton, Qt::NoModifier));
    }
  };
  rightClickOnSlot3();
  platform::test::ProcessMessages();
  EXPECT_EQ(Said(), (std::vector<std::string>{"thats.wav", "3.wav"}));

  platform::test::ClearSoundLog();
  platform::test::PostClick(*w, 300, 300);  // the pond
  rightClickOnSlot3();
  platform::test::ProcessMessages();
  EXPECT_FALSE(Heard("thats.wav"));
}

// A right click the window system hands over while Zindy repeats herself, on the virtual clock
// (made during one of her waits) and on the real one (0.3 s into her words): it reaches the
// toolkit's queue while the action runs and is dropped with the rest.
TEST_F(Input, AClickTheWindowSystemHandsOverDuringAWaitIsDropped) {
  ASSERT_TRUE(w->Create());
  platform::test::ProcessMessages();
  const auto rightClickOnSlot3 = [this] {
    QWidget* widget = w->Impl().widget;
    const qreal ratio = widget->devicePixelRatioF();
    const QPointF at =
        QPointF(platform::DeviceRect(w->Impl().layout, QRect(215, 400, 1, 1)).center()) / ratio;
    QWindow* window = widget->windowHandle();
    QWindowSystemInterface::handleMouseEvent(window, at, widget->mapToGlobal(at), Qt::RightButton,
                                             Qt::RightButton, QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent(window, at, widget->mapToGlobal(at), Qt::NoButton,
                                             Qt::RightButton, QEvent::MouseButtonRelease);
  };
  for (const bool virtualClock : {true, false}) {
    SCOPED_TRACE(virtualClock ? "virtual clock" : "real clock");
    if (!virtualClock) platform::test::UseRealClock();
    w->lastSpeech = game::kSaidTurnNow;  // "Your turn now.": 900 ms
    bool clicked = false;
    QTimer later;
    if (virtualClock) {
      platform::test::SetIdleHook([&] {
        if (!std::exchange(clicked, true)) rightClickOnSlot3();
      });
    } else {
      later.setSingleShot(true);
      QObject::connect(&later, &QTimer::timeout, [&] {
        clicked = true;
        rightClickOnSlot3();
      });
      later.start(300);
    }
    platform::test::ClearSoundLog();
    platform::test::PostClick(*w, 300, 100);  // Zindy
    platform::test::ProcessMessages();
    platform::test::SetIdleHook(nullptr);
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(Heard("turnnow.wav"));
    EXPECT_FALSE(Heard("thats.wav"));
    // The same click after the action is read.
    platform::test::ClearSoundLog();
    rightClickOnSlot3();
    platform::test::ProcessMessages();
    EXPECT_TRUE(Heard("thats.wav"));
  }
  platform::test::UseVirtualClock();
}

// The close box pressed while Zindy spoke: the quit question opens as the flush runs, and the
// flush must not take the clicks meant for the question's buttons.
TEST_F(Input, AQuitQuestionOpenedDuringTheFlushGetsItsClicks) {
  ASSERT_TRUE(w->Create());
  platform::test::ProcessMessages();
  bool asked = false, buttonClicked = false;
  answer = [&](const ModalRecord& r) {
    if (r.caption != "Quit") return IDOK;
    asked = true;
    // The question's own loop, with the child clicking its button.
    QPushButton no("No");
    no.show();
    QObject::connect(&no, &QPushButton::clicked, [&] { buttonClicked = true; });
    const QPointF inside(no.width() / 2.0, no.height() / 2.0);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QCoreApplication::postEvent(
          &no, new QMouseEvent(type, inside, no.mapToGlobal(inside), Qt::LeftButton, Qt::LeftButton,
                               Qt::NoModifier));
    }
    platform::test::ProcessMessages();
    return IDNO;
  };
  platform::test::PostClick(*w, 300, 300);  // the pond
  QCoreApplication::postEvent(w->Impl().widget, new QCloseEvent);
  platform::test::ProcessMessages();
  EXPECT_TRUE(asked);
  EXPECT_TRUE(buttonClicked);
  EXPECT_TRUE(w->IsCreated());
}

TEST_F(Input, TheFlushKeepsTimerTicks) {
  const std::uint32_t start = GetTickCount();
  platform::test::PostClick(*w, 300, 300);  // the pond
  platform::test::Post(*w, TMessage{WM_TIMER, 1, {}});
  platform::test::PostClick(*w, 215, 400, true);
  platform::test::ProcessMessages();
  EXPECT_FALSE(Heard("thats.wav"));
  EXPECT_EQ(GetTickCount() - start, 500u);  // Zindy blinked
  EXPECT_EQ(PieceAt(*w, 273, 34), (Found{kLeftEyeOpen, 273, 34}));
}

TEST_F(Input, ThePointerShowsWhatAPlaceDoes) {
  enum Expect { kArrow, kCard, kQuestion, kStop, kKept };
  struct Case {
    const char* place;
    int x, y;
    Expect shape;
    int cardsDrawn = 7;
    bool emptyHand = false, puzzle = false;
  } cases[] = {
      {"stop button, top left", 579, 401, kStop},
      {"stop button, bottom right", 622, 441, kStop},
      {"left of the stop button", 578, 420, kArrow},
      {"help button, top left", 9, 405, kQuestion},
      {"help button, bottom right", 59, 441, kQuestion},
      {"right of help", 60, 420, kArrow},
      {"Zindy, top left", 243, 31, kQuestion},
      {"Zindy, bottom right", 390, 140, kQuestion},
      {"right of Zindy", 391, 100, kArrow},
      {"pond, top left", 265, 267, kCard},
      {"pond, bottom right", 359, 351, kCard},
      {"pond, 27 drawn", 300, 300, kCard, 27},
      {"pond, all drawn", 300, 300, kKept, 28},
      {"player's row, top left", 70, 373, kCard},
      {"player's row, one past slot 7", 560, 453, kCard},
      {"right of the row", 561, 400, kArrow},
      {"empty row", 300, 400, kKept, 7, true},
      {"the table", 10, 10, kArrow},
      {"puzzle, stop button's place", 600, 420, kArrow, 7, false, true},
      {"puzzle, the row's place", 300, 400, kArrow, 7, false, true},
  };
  for (const Case& c : cases) {
    DealSevenKinds();
    if (c.emptyHand) ClearTable();
    w->cardsDrawn = c.cardsDrawn;
    w->puzzleMode = c.puzzle;
    // A shape no case sets where it is tested, so a kept shape shows.
    const TCursor& before = c.shape == kStop ? TCursor::Arrow() : w->cursorStop;
    w->SetCursor(before);
    platform::test::Post(*w, TMessage{WM_MOUSEMOVE, 0, {c.x, c.y}});
    platform::test::ProcessMessages();
    const TCursor* expected[] = {&TCursor::Arrow(), &w->cursorCard, &w->cursorQuestion,
                                 &w->cursorStop, &before};
    EXPECT_EQ(w->CurrentCursor(), expected[c.shape]) << c.place;
    w->puzzleMode = 0;
  }
}

TEST_F(Input, TheStopButtonAsksAndNoKeepsTheWindow) {
  ASSERT_TRUE(w->Create());
  platform::test::ProcessMessages();
  const auto loaded = platform::test::Live();
  int asked = 0;
  answer = [&](const ModalRecord& r) {
    asked += r.text == "Do you want to quit?" && r.caption == "Quit" && r.type == MB_YESNO;
    return IDNO;
  };
  Click(600, 420);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(w->IsCreated());
  EXPECT_TRUE(w->TimerRunning(1));
  EXPECT_EQ(platform::test::Live(), loaded);

  answer = [](const ModalRecord& r) { return r.caption == "Quit" ? IDYES : IDOK; };
  Click(600, 420);
  EXPECT_FALSE(w->IsCreated());
  EXPECT_FALSE(w->TimerRunning(1));
}

// The board takes its edges, 41..593 by 47..367; a click just outside goes nowhere.
TEST_F(Input, TheBoardOfThePuzzleIncludesItsEdges) {
  w->puzzleMode = 1;
  w->pieceCount = 1;
  w->boardSlot[1] = TPoint{0, 0};  // one piece under the whole screen: the board alone decides
  w->pieceWidth = kSurfaceWidth;
  w->pieceHeight = kSurfaceHeight;
  struct Case {
    int x, y;
    bool onBoard;
  } cases[] = {{41, 47, true},   {40, 47, false},   {41, 46, false},
               {593, 367, true}, {594, 367, false}, {593, 368, false}};
  for (const Case& c : cases) {
    w->selected[1] = 0;
    Click(c.x, c.y);
    EXPECT_EQ(w->selected[1], c.onBoard ? 1 : 0) << c.x << ", " << c.y;
  }
}

// Every place of the puzzle screen below the board takes its corners and not one pixel more on
// any side: the two corners act, the four points just outside its edges do nothing (the gaps
// between the buttons belong to no place).
TEST_F(Input, EachPuzzleButtonIncludesItsEdgesAndNoPixelBeyond) {
  struct Place {
    const char* name;
    int left, right, top, bottom;
  } places[] = {
      {"count 4", 40, 96, 413, 452},  {"count 8", 98, 154, 413, 452},
      {"count 16", 156, 212, 413, 452}, {"count 32", 214, 270, 413, 452},
      {"hint", 272, 328, 413, 452},   {"previous", 344, 407, 413, 452},
      {"next", 409, 471, 413, 452},   {"help", 496, 552, 413, 452},
      {"back", 574, 622, 408, 452},
  };
  answer = [](const ModalRecord&) { return IDNO; };  // stay on the puzzle
  auto clickAndSee = [this](TPoint p) {
    w->puzzleMode = 1;
    w->hintShown = 0;
    w->pieceCount = 1;
    w->arrangedCount = 1;
    w->picture = 1;
    w->arrowPicture = 0;
    platform::test::ClearModalLog();
    w->Dispatch(TMessage{WM_LBUTTONDOWN, 0, p});  // held down: a release would end the hint
    std::string did;
    if (w->pieceCount != 1) did = "count " + std::to_string(w->pieceCount);
    if (w->hintShown) did += "hint";
    if (w->picture == 2) did += "next";
    if (w->picture == 1 && w->arrowPicture == 1) did += "previous";
    for (const ModalRecord& r : platform::test::ModalLog()) {
      did += r.caption == "Puzzle Help" ? "help" : r.caption == "Are you sure?" ? "back" : r.caption;
    }
    return did;
  };
  for (const Place& p : places) {
    for (const TPoint corner : {TPoint{p.left, p.top}, TPoint{p.right, p.bottom}}) {
      EXPECT_EQ(clickAndSee(corner), p.name) << "(" << corner.x << ", " << corner.y << ")";
    }
    for (const TPoint outside : {TPoint{p.left - 1, p.top}, TPoint{p.left, p.top - 1},
                                 TPoint{p.right + 1, p.bottom}, TPoint{p.right, p.bottom + 1}}) {
      EXPECT_EQ(clickAndSee(outside), "")
          << p.name << ": (" << outside.x << ", " << outside.y << ") lies outside it";
    }
  }
  w->puzzleMode = 0;
}

// The card table's places that lie outside the puzzle's do nothing while the puzzle is up.
TEST_F(Input, OnThePuzzleScreenTheTablesPlacesAreGone) {
  w->puzzleMode = 1;
  answer = [](const ModalRecord&) { return IDYES; };
  for (const TPoint p : {TPoint{600, 403}, TPoint{20, 420}, TPoint{480, 400}, TPoint{560, 380}}) {
    Click(p.x, p.y);
    EXPECT_TRUE(platform::test::ModalLog().empty()) << p.x << ", " << p.y;
    EXPECT_TRUE(SoundLog().empty()) << p.x << ", " << p.y;
    EXPECT_EQ(w->playerAsked, 0);
  }
}

TEST_F(Input, ReleasingTheButtonAnywhereEndsTheHint) {
  w->puzzleMode = 1;
  for (const TPoint release : {TPoint{300, 430}, TPoint{2, 2}, TPoint{620, 450}}) {
    platform::test::Post(*w, TMessage{WM_LBUTTONDOWN, 0, {300, 430}});  // the hint button
    platform::test::ProcessMessages();
    EXPECT_EQ(w->hintShown, 1);
    platform::test::Post(*w, TMessage{WM_LBUTTONUP, 0, release});
    platform::test::ProcessMessages();
    EXPECT_EQ(w->hintShown, 0) << release.x << ", " << release.y;
  }
}

}  // namespace
}  // namespace zq_test
