// The clip bank: the game's and the puzzle's clips, each set read whole into memory while its
// screen is up, played from there without touching the disk.
#include "app/quorble_window.h"

namespace {

struct ClipEntry {
  const char* file;
  bool gameSet;
  int speakingMs;  // 0: played without the mouth
};

constexpr ClipEntry kClips[clipCount] = {
    {"iwon.wav", true, 1990},     {"youwon.wav", true, 1550},   {"thats.wav", true, 870},
    {"comeon.wav", true, 2150},   {"cardwith.wav", true, 1820}, {"pickcard.wav", true, 1170},
    {"hmm.wav", true, 780},       {"ubookof.wav", true, 1500},  {"bookof.wav", true, 1300},
    {"turnnow.wav", true, 900},   {"yourturn.wav", true, 930},  {"ipick.wav", true, 1390},
    {"yougo.wav", true, 1000},    {"gofish.wav", true, 1000},   {"gimme.wav", true, 2050},
    {"oops.wav", true, 1820},     {"0.wav", true, 450},         {"1.wav", true, 450},
    {"2.wav", true, 450},         {"3.wav", true, 450},         {"4.wav", true, 450},
    {"5.wav", true, 450},         {"6.wav", true, 450},         {"7.wav", true, 450},
    {"8.wav", true, 450},         {"9.wav", true, 450},         {"10.wav", true, 450},
    {"11.wav", true, 450},        {"12.wav", true, 450},        {"plus.wav", true, 550},
    {"havefun.wav", false, 1250}, {"click.wav", false, 0},      {"backgame.wav", false, 2000},
};

// The order in which a set's files are read.
constexpr int kGameLoadOrder[] = {clipIWon,     clipYouWon, clipThats,  clipComeOn,  clipCardWith,
                                  clipPickCard, clipUBookOf, clipBookOf, clipTurnNow, clipYourTurn,
                                  clipIPick,    clipYouGo,  clipGoFish, clipGimme,   clipOops,
                                  clipHmm,      clipPlus,   16,         17,          18,
                                  19,           20,         21,         22,          23,
                                  24,           25,         26,         27,          28};
constexpr int kPuzzleLoadOrder[] = {clipHaveFun, clipClick, clipBackGame};

constexpr int kFirstNumberWord = clipZero - 1;  // SpeakNumber(k) plays entry 15 + k

}  // namespace

int TQuorbleWindow::SpeakingMs(int entry) {
  return entry >= 0 && entry < clipCount ? kClips[entry].speakingMs : 0;
}

void TQuorbleWindow::LoadClips(int gameSet) {
  auto load = [this](int entry) { clipData[entry] = platform::TClipImage::Read(kClips[entry].file); };
  if (gameSet) {
    for (int entry : kGameLoadOrder) load(entry);
  } else {
    for (int entry : kPuzzleLoadOrder) load(entry);
  }
}

void TQuorbleWindow::FreeClips(int gameSet) {
  // The player works on its own copy of a clip, so nothing still reads this memory; stopping first
  // keeps that true whatever the player does.
  platform::StopSound();
  for (int entry = 0; entry < clipCount; ++entry) {
    if (kClips[entry].gameSet == bool(gameSet)) clipData[entry].Release();
  }
}

void TQuorbleWindow::PlayClip(int entry) {
  if (entry < 0 || entry >= clipCount) return;
  platform::PlaySound(&clipData[entry], SND_ASYNC | SND_NODEFAULT | SND_MEMORY);
}

void TQuorbleWindow::SpeakNumber(int k) {
  if (k >= 1 && k <= 13) PlayClip(kFirstNumberWord + k);
}
