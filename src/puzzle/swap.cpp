// Playing the puzzle: a click highlights a piece, a second one swaps the two, and the swap that
// puts the last piece in its place ends the puzzle with a flash and a word from the picture.
#include <utility>

#include "app/quorble_window.h"

namespace {

constexpr int kBeforeSwapMs = 100;
constexpr int kBetweenClicksMs = 200;
constexpr int kFlashes = 4;
constexpr int kFlashMs = 200;
constexpr int kBackGameSpeakingMs = 2000;
// The strip's word while the board flashes, before the picture speaks.
constexpr const char* kSolvedWords = "You did it! The picture is whole again.";

// The picture's mouth follows Zindy's: A B C B A C B C four times, then B A C B C; no clip
// outlasts those 37 frames.
constexpr int kMouthCycle[8] = {1, 2, 3, 2, 1, 3, 2, 3};
constexpr int kWholeCycles = 4;
constexpr int kLastPassFirstFrame = 3;
constexpr int kMouthFrames = kWholeCycles * 8 + 8 - kLastPassFirstFrame;
constexpr int kMouthFrameMs = 200;

int MouthFrame(int n) {
  return n < kWholeCycles * 8 ? kMouthCycle[n % 8]
                              : kMouthCycle[kLastPassFirstFrame + n - kWholeCycles * 8];
}

bool Reached(std::uint32_t tick) { return std::int32_t(platform::GetTickCount() - tick) >= 0; }

// The two slots' screen images, frames and all, change places: the higher slot first.
void AnimateSwap(TQuorbleWindow& w, int a, int b) {
  const int width = w.pieceWidth, height = w.pieceHeight;
  TWindowDC dc(w);
  TBitmap imageA = TBitmap::Create(width, height);
  TBitmap imageB = TBitmap::Create(width, height);
  TMemoryDC memory(dc);
  auto grab = [&](TBitmap& image, TPoint slot) {
    if (!memory.SelectObject(image)) return;
    memory.BitBlt(0, 0, width, height, dc, slot.x, slot.y, SRCCOPY);
  };
  auto put = [&](TBitmap& image, TPoint slot) {
    if (memory.SelectObject(image)) dc.BitBlt(slot.x, slot.y, width, height, memory, 0, 0, SRCCOPY);
    w.DrawPieceFrame(slot.x, slot.y, width, height, false);
    w.PlayClip(clipClick);
  };
  grab(imageA, w.boardSlot[a]);
  grab(imageB, w.boardSlot[b]);
  put(imageA, w.boardSlot[b]);
  w.Wait(kBetweenClicksMs);
  put(imageB, w.boardSlot[a]);
  memory.RestoreBitmap();
}

// The solved board: the picture whole, the board's frame flashing, then the picture's character
// says goodbye and a new card game is dealt.
void Celebrate(TQuorbleWindow& w) {
  w.ShowHint();  // the whole picture, without the pieces' frames
  w.captions.Spoken(kSolvedWords);
  auto boardFrame = [&](bool red) {
    w.DrawPieceFrame(w.boardLeft, w.boardTop, w.boardWidth, w.boardHeight, red);
  };
  for (int flash = 1; flash <= kFlashes; ++flash) {
    boardFrame(true);
    w.Wait(kFlashMs);
    boardFrame(false);
    w.Wait(kFlashMs);
  }
  boardFrame(true);
  w.puzzleMode = 0;
  w.speechStartTick = platform::GetTickCount();
  w.speechEndTick = w.speechStartTick + kBackGameSpeakingMs;
  w.PlayClip(clipBackGame);
  w.AnimatePictureMouth();
  w.BackToGame();
}

}  // namespace

void TQuorbleWindow::PuzzleClick(int x, int y) {
  // On the border two slots share, the lower-numbered one wins.
  int hit = 0;
  for (int k = 1; k <= pieceCount && hit == 0; ++k) {
    if (x >= boardSlot[k].x && x <= boardSlot[k].x + pieceWidth && y >= boardSlot[k].y &&
        y <= boardSlot[k].y + pieceHeight) {
      hit = k;
    }
  }
  if (hit != 0) {
    selected[hit] = selected[hit] ? 0 : 1;
    DrawPieceFrame(boardSlot[hit].x, boardSlot[hit].y, pieceWidth, pieceHeight, selected[hit] != 0);
  }

  int a = 0, b = 0;
  for (int k = 1; k <= pieceCount; ++k) {
    if (!selected[k]) continue;
    if (a == 0) a = k;
    b = k;
  }
  if (a == 0 || a == b) return;

  Wait(kBeforeSwapMs);
  selected[a] = selected[b] = 0;
  std::swap(arrangement[a], arrangement[b]);
  AnimateSwap(*this, a, b);

  for (int k = 1; k <= pieceCount; ++k) {
    if (arrangement[k] != k) return;
  }
  Celebrate(*this);
}

void TQuorbleWindow::AnimatePictureMouth() {
  TWindowDC dc(*this);
  TMemoryDC memory(dc);
  const TBox at = pictureMouthRect[picture];
  auto show = [&](int frame) {
    if (memory.SelectObject(bmpPictureMouth[picture][frame])) {
      dc.BitBlt(at.x, at.y, at.w, at.h, memory, 0, 0, SRCCOPY);
    }
  };
  for (int n = 0; n < kMouthFrames && !Reached(speechEndTick); ++n) {
    show(MouthFrame(n));
    Wait(kMouthFrameMs);
  }
  show(1);  // the mouth as the picture has it
  memory.RestoreBitmap();
}
