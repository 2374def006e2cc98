// Painting and the opening: the first paint's captures, clips, greeting and setup dialog, and what
// every later paint shows.
#include <QImage>
#include <QPixmap>
#include <QWindow>
#include <string>
#include <vector>

#include "table_fixture.h"

namespace zq_test {
namespace {

using platform::GetTickCount;
using platform::test::ModalLog;
using platform::test::ModalRecord;
using platform::test::SoundLog;

// "" when nothing of the card table's pieces is on the screen: the background and the mouth.
std::string NoTablePieces(const TFrameWindow& w) {
  return Mismatch(w, TRect{0, 0, kSurfaceWidth, kSurfaceHeight}, [&w](int x, int y) {
    const bool mouth = x >= 296 && x < 336 && y >= 76 && y < 104;
    return mouth ? PiecePixel(kMouthClosed, x - 296, y - 76) : TablePixel(x, y);
  });
}

// Every slot shows what its hand holds: its card with the corner at the slot's position, or the
// table.
std::string HandsAsHeld(const TQuorbleWindow& w) {
  for (int entry = 1; entry <= 14; ++entry) {
    const HandSlot& slot = entry <= 7 ? w.zindyHand[entry] : w.playerHand[entry - 7];
    const TPoint at = w.slotPos[entry];
    const Found bottom = PieceAt(w, at.x + 69, at.y + 79);
    const Found want =
        slot.count > 0 ? Found{entry <= 7 ? kCardBack : kCardFace, at.x, at.y} : Found{};
    if (!(bottom == want)) return "slot entry " + std::to_string(entry);
  }
  return "";
}

class Opening : public TableTest {
 protected:
  // What the setup dialog saw when it opened.
  struct AtDialog {
    bool shown = false;
    std::uint32_t tick = 0;
    std::vector<std::string> clips;
    std::string screen, screenAfterRepaint;
  } atDialog;

  void SetUp() override {
    TableTest::SetUp();
    answer = [this](const ModalRecord& r) {
      if (r.kind == ModalRecord::Kind::Dialog && r.resourceId == 101) {
        atDialog.shown = true;
        atDialog.tick = GetTickCount();
        for (const auto& clip : w->clipData) atDialog.clips.push_back(clip ? clip.Name() : "");
        atDialog.screen = NoTablePieces(*w);
        // The dialog's own loop lets the window repaint while it is open.
        w->Invalidate();
        platform::test::ProcessMessages();
        atDialog.screenAfterRepaint = NoTablePieces(*w);
      }
      return IDOK;
    };
  }
};

TEST_F(Opening, GreetingThenTheSetupDialogThenTheDealtTable) {
  w->typedCount = 3;
  const std::uint32_t start = GetTickCount();
  ASSERT_TRUE(w->Create());
  platform::test::ProcessMessages();

  ASSERT_FALSE(SoundLog().empty());
  EXPECT_EQ(SoundLog()[0].clip, "intro.wav");
  EXPECT_EQ(SoundLog()[0].flags, SND_ASYNC | SND_NODEFAULT);
  EXPECT_EQ(SoundLog()[0].tick, start);

  // 2010 ms of mouth (eleven frames of 200 ms), then 250 ms, then the dialog.
  ASSERT_TRUE(atDialog.shown);
  EXPECT_EQ(atDialog.tick - start, 2200u + 250u);
  EXPECT_EQ(atDialog.screen, "");
  EXPECT_EQ(atDialog.screenAfterRepaint, "");
  ASSERT_EQ(atDialog.clips.size(), std::size_t(clipCount));
  for (int e = 0; e < clipCount; ++e) EXPECT_EQ(atDialog.clips[e].empty(), e >= clipHaveFun) << e;
  int dialogs = 0;
  for (const ModalRecord& r : ModalLog()) dialogs += r.kind == ModalRecord::Kind::Dialog;
  EXPECT_EQ(dialogs, 1);

  EXPECT_EQ(w->firstPaintPending, 0);
  EXPECT_EQ(w->tableShown, 1);
  EXPECT_EQ(w->typedCount, 0);
  EXPECT_TRUE(w->TimerRunning(1));
  EXPECT_EQ(HandsAsHeld(*w), "");
}

// The greeting is seen: by the time the first paint puts the background up and Zindy starts
// to speak, the window is on the screen, so what is drawn reaches it.
TEST_F(Opening, TheGreetingIsDrawnOnAWindowThatIsShowing) {
  std::vector<bool> exposed;
  {
    FrameRecorder<bool> frames([this] {
      QWindow* window = w->Impl().widget ? w->Impl().widget->windowHandle() : nullptr;
      return window && window->isExposed();
    });
    ASSERT_TRUE(w->Create());
    platform::test::ProcessMessages();
    exposed = frames.samples;
  }
  ASSERT_EQ(exposed.size(), 11u + 1u);  // eleven mouth frames and the pause
  for (std::size_t n = 0; n < exposed.size(); ++n) EXPECT_TRUE(exposed[n]) << "frame " << n;
}

// The window comes onto the screen with the table on it: what its first exposure shows, before
// the first paint has run, is the background that paint draws, never an empty window.
TEST_F(Opening, TheWindowIsShownWithTheTableBeforeItsFirstPaint) {
  platform::SetDisplayOptions({1, {}});  // one screen pixel a game pixel, to compare them
  const bool created = w->Create();
  platform::SetDisplayOptions({});
  ASSERT_TRUE(created);
  ASSERT_EQ(w->firstPaintPending, 1);
  const QRect picture = w->Impl().layout.picture;
  ASSERT_EQ(picture.size(), QSize(kSurfaceWidth, kSurfaceHeight));
  const QImage shown = w->Impl().widget->grab().toImage();
  int wrong = 0;
  for (int y = 0; y < kSurfaceHeight; ++y) {
    for (int x = 0; x < kSurfaceWidth; ++x) {
      wrong += (shown.pixel(picture.left() + x, picture.top() + y) & 0xFFFFFF) != TablePixel(x, y);
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(Opening, SaveBuffersHoldTheBackgroundUnderEverySlotAndPaw) {
  FirstPaint();
  auto holds = [](const TBitmap& buffer, int x, int y) {
    const TSize size = buffer.Size();
    for (int j = 0; j < size.cy; ++j) {
      for (int i = 0; i < size.cx; ++i) {
        if (buffer.Pixel(i, j) != TablePixel(x + i, y + j)) return false;
      }
    }
    return size.cx > 0;
  };
  for (int entry = 1; entry <= 14; ++entry) {
    const TPoint at = w->slotPos[entry];
    EXPECT_TRUE(holds(w->bmpSlotSave[entry], at.x, at.y - 21)) << "slot entry " << entry;
  }
  EXPECT_TRUE(holds(w->bmpPawSaveLeft, 44, 209));
  EXPECT_TRUE(holds(w->bmpPawSaveRight, 560, 209));
}

TEST_F(Opening, TheGreetingAndTheDialogComeOncePerRun) {
  ASSERT_TRUE(w->Create());
  platform::test::ProcessMessages();
  const std::uint32_t opened = GetTickCount();
  const std::size_t modals = ModalLog().size();
  for (int repaint = 0; repaint < 3; ++repaint) {
    w->Invalidate();
    platform::test::ProcessMessages();
  }
  w->PaintWindow();
  int intros = 0;
  for (const auto& sound : SoundLog()) intros += sound.clip == "intro.wav";
  EXPECT_EQ(intros, 1);
  EXPECT_EQ(ModalLog().size(), modals);
  EXPECT_EQ(GetTickCount(), opened);
}

TEST_F(Opening, ARepaintDrawsTheBackgroundThenEveryPieceWithTheSignOnlyInZindysTurn) {
  FirstPaint();
  ClearTable();
  w->cardKinds[2] = CardKind{1, 4, 6, {}};
  w->zindyHand[3] = w->zindyHand[4] = HandSlot{2, 1};
  w->zindySlotsUsed = 2;
  w->playerHand[4] = HandSlot{2, 2};
  w->playerSlotsUsed = 1;
  w->playerBooks = 1;
  w->playerPileShown = w->zindyPileShown = 1;
  w->cardsDrawn = 20;
  for (const int turn : {0, 1}) {
    w->playerTurn = turn;
    {
      TWindowDC dc(*w);
      dc.FillRect(TRect{0, 0, kSurfaceWidth, kSurfaceHeight}, RGB(0, 0, 0));
    }
    w->Invalidate();
    platform::test::ProcessMessages();
    // The background is back wherever no piece lies.
    EXPECT_EQ(ShowsTable(*w, TRect{0, 0, 632, 30}), "") << "turn " << turn;
    EXPECT_EQ(ShowsTable(*w, TRect{400, 295, 450, 360}), "") << "turn " << turn;
    EXPECT_EQ(PieceAt(*w, 300, 300),
              turn == 0 ? (Found{kSign, 283, 281}) : (Found{kPond, 268, 268}))
        << "turn " << turn;
    EXPECT_EQ(PieceAt(*w, 270, 270), (Found{kPond, 268, 268}));
    EXPECT_EQ(PieceAt(*w, 20, 340), (Found{kPile, 10, 290}));
    EXPECT_EQ(PieceAt(*w, 560, 340), (Found{kPile, 550, 290}));
    // Her block is slots 3 and 4: the paws are at 184..209 and 350..375, not at the row's ends.
    EXPECT_EQ(PieceAt(*w, 195, 229).piece, kPaw);
    EXPECT_EQ(PieceAt(*w, 365, 229).piece, kPaw);
    EXPECT_EQ(PieceAt(*w, 55, 229).piece, 0u);
    EXPECT_EQ(PieceAt(*w, 575, 229).piece, 0u);
    EXPECT_EQ(HandsAsHeld(*w), "") << "turn " << turn;
    EXPECT_EQ(PieceAt(*w, 290, 366), (Found{kFaceEdge, 280, 366}));
  }
}

TEST_F(Opening, DuringThePuzzleARepaintShowsThePuzzleScreen) {
  FirstPaint();
  constexpr std::uint32_t kPuzzleScreen = 0x123456;
  w->bmpPuzzleBackground = Painted(640, 453, [](int, int) { return kPuzzleScreen; });
  w->playerHand[1] = HandSlot{1, 1};
  w->puzzleMode = 1;
  w->SetPieceCount(1);  // as the end of a game opens the puzzle: the board holds the picture
  w->Invalidate();
  platform::test::ProcessMessages();
  for (const TPoint p : {TPoint{5, 5}, TPoint{75, 420}, TPoint{600, 300}, TPoint{300, 400}}) {
    EXPECT_EQ(w->SurfacePixel(p.x, p.y), kPuzzleScreen) << p.x << ", " << p.y;
  }
}

}  // namespace
}  // namespace zq_test
