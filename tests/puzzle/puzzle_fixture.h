// A main window whose card game has just ended and whose puzzle is on screen, with pictures
// whose every pixel tells where in the picture it comes from.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/quorble_window.h"
#include "platform/testing.h"

namespace zq_puzzle_test {

inline constexpr TColor kRed = 0xFF0000;  // as the surface reads it: 0x00RRGGBB
inline constexpr TColor kBlue = 0x0000FF;
inline constexpr int kGameClips = 30;

// A 552 x 320 picture whose pixel (x, y) is x in red, y in green and their high bits plus the
// picture's number in blue: a piece drawn one pixel off, or from the wrong place, shows.
inline TBitmap CodedPicture(int number) {
  TBitmap columns = TBitmap::Create(552, 320);
  TBitmap rows = TBitmap::Create(552, 320);
  TScreenDC screen;
  TMemoryDC a(screen), b(screen);
  a.SelectObject(columns);
  b.SelectObject(rows);
  for (int x = 0; x < 552; ++x)
    a.FillRect({x, 0, x + 1, 320}, RGB(x & 0xFF, 0, (x >> 8) | number << 4));
  for (int y = 0; y < 320; ++y) b.FillRect({0, y, 552, y + 1}, RGB(0, y & 0xFF, (y >> 8) << 2));
  a.BitBlt(0, 0, 552, 320, b, 0, 0, SRCPAINT);
  a.RestoreBitmap();
  b.RestoreBitmap();
  return columns;
}

inline TBitmap Solid(int w, int h, TColor color) {
  TBitmap bitmap = TBitmap::Create(w, h);
  TScreenDC screen;
  TMemoryDC memory(screen);
  memory.SelectObject(bitmap);
  memory.FillRect({0, 0, w, h}, color);
  memory.RestoreBitmap();
  return bitmap;
}

inline std::vector<std::string> ClipsPlayed() {
  std::vector<std::string> clips;
  for (const auto& record : platform::test::SoundLog()) clips.push_back(record.clip);
  return clips;
}

class PuzzleTest : public testing::Test {
 public:
  void SetUp() override {
    platform::test::UseVirtualClock();
    platform::test::SetDataDirs({ZQ_SOUNDS_DIR});
    platform::test::ClearSoundLog();
    platform::test::ClearModalLog();
    platform::test::SetModalScript([this](const platform::test::ModalRecord&) { return answer; });
    clipsBefore = platform::test::Live().clips;

    window = std::make_unique<TQuorbleWindow>(nullptr, "Zindy's Quorble V2.0");
    window->Seed(seed);
    window->NewGame();  // the constructor dealt from the clock; deal again from the seed
    window->bmpPicture[1] = CodedPicture(1);
    window->bmpPicture[2] = CodedPicture(2);
    // Plain backgrounds, whether or not the art is built: a corner tells which screen is up.
    window->bmpTable = Solid(640, 453, RGB(0, 128, 0));
    window->bmpPuzzleBackground = Solid(632, 453, RGB(128, 128, 0));
    // The opening is over: the table is up and the game's clips are loaded.
    window->firstPaintPending = 0;
    window->tableShown = 1;
    window->LoadClips(1);
  }

  void TearDown() override {
    window.reset();
    platform::test::ClearModalScript();
    platform::test::SetDataDirs({});
    platform::test::UseVirtualClock();
  }

  // What the end of a game does: the game clips out, the puzzle clips in, one piece on the board.
  void OpenPuzzle() {
    window->gameInProgress = 0;
    window->KillTimer(1);
    window->FreeClips(1);
    window->LoadClips(0);
    window->DrawPuzzleBackground();
    window->SetPieceCount(1);
    window->puzzleMode = 1;
  }

  void Click(int x, int y) { window->Dispatch(TMessage{WM_LBUTTONDOWN, 0, {x, y}}); }
  void Release(int x, int y) { window->Dispatch(TMessage{WM_LBUTTONUP, 0, {x, y}}); }
  void ClickSlot(int k) { Click(window->boardSlot[k].x + 10, window->boardSlot[k].y + 10); }

  // The count buttons, the hint button and the arrows of the puzzle screen.
  void PressCount(int count) {
    const int x = count == 4 ? 68 : count == 8 ? 126 : count == 16 ? 184 : 242;
    Click(x, 430);
  }
  static constexpr TPoint kHint{300, 430}, kPrevious{375, 430}, kNext{440, 430};
  static constexpr TPoint kHelp{524, 430}, kBack{598, 430};

  // A point inside slot k that no frame covers.
  TPoint Inside(int k, int dx = 20, int dy = 20) const {
    return {window->boardSlot[k].x + dx, window->boardSlot[k].y + dy};
  }
  // A point on the top edge of slot k's frame.
  TPoint OnFrame(int k) const { return {window->boardSlot[k].x + 10, window->boardSlot[k].y}; }
  TColor At(TPoint p) const { return window->SurfacePixel(p.x, p.y); }

  // The picture's pixel that slot k should show at p when it holds `piece`.
  TColor PictureAt(int picture, int piece, int k, TPoint p) const {
    const TPoint source = window->pieceSource[piece];
    return window->bmpPicture[picture].Pixel(source.x + p.x - window->boardSlot[k].x,
                                             source.y + p.y - window->boardSlot[k].y);
  }

  // Puts `arrangement` on the board as if the shuffle had dealt it.
  void Arrange(std::vector<int> arrangement) {
    for (std::size_t k = 1; k <= arrangement.size(); ++k)
      window->arrangement[k] = arrangement[k - 1];
    window->DrawPieces();
  }

  int SelectedCount() const {
    int n = 0;
    for (int k = 1; k <= 32; ++k) n += window->selected[k];
    return n;
  }

  int ClipsLoaded() const { return platform::test::Live().clips - clipsBefore; }

  std::uint32_t seed = 7;
  int answer = IDNO;
  int clipsBefore = 0;
  std::unique_ptr<TQuorbleWindow> window;
};

}  // namespace zq_puzzle_test
