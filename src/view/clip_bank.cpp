// The clip bank: the game's and the puzzle's clips, each set read whole into memory while its
// screen is up, played from there without touching the disk.
#include "app/quorble_window.h"

namespace {

// `words` are what the recording says (the script tools/make-voice speaks them from); they are
// the clip's caption.
struct ClipEntry {
  const char* file;
  bool gameSet;
  int speakingMs;  // 0: played without the mouth
  const char* words;
};

constexpr ClipEntry kClips[clipCount] = {
    {"iwon.wav", true, 1990, "Yes, I won! What a good game!"},
    {"youwon.wav", true, 1550, "You won! Hooray!"},
    {"thats.wav", true, 870, "That makes"},
    {"comeon.wav", true, 2150, "Come on, you have a card that makes"},
    {"cardwith.wav", true, 1820, "Do you have a card that makes"},
    {"pickcard.wav", true, 1170, "Pick a card!"},
    {"hmm.wav", true, 780, "Hmmm."},
    {"ubookof.wav", true, 1500, "You have a book of"},
    {"bookof.wav", true, 1300, "I have a book of"},
    {"turnnow.wav", true, 900, "Your turn now."},
    {"yourturn.wav", true, 930, "It's your turn!"},
    {"ipick.wav", true, 1390, "I got it! I go again."},
    {"yougo.wav", true, 1000, "You go again!"},
    {"gofish.wav", true, 1000, "Go fish!"},
    {"gimme.wav", true, 2050, "Give me all your cards that make"},
    {"oops.wav", true, 1820, "Oops! You have one."},
    {"0.wav", true, 450, "zero"},
    {"1.wav", true, 450, "one"},
    {"2.wav", true, 450, "two"},
    {"3.wav", true, 450, "three"},
    {"4.wav", true, 450, "four"},
    {"5.wav", true, 450, "five"},
    {"6.wav", true, 450, "six"},
    {"7.wav", true, 450, "seven"},
    {"8.wav", true, 450, "eight"},
    {"9.wav", true, 450, "nine"},
    {"10.wav", true, 450, "ten"},
    {"11.wav", true, 450, "eleven"},
    {"12.wav", true, 450, "twelve"},
    {"plus.wav", true, 550, "plus"},
    {"havefun.wav", false, 1250, "Have fun with the puzzle!"},
    {"click.wav", false, 0, ""},
    {"backgame.wav", false, 2000, "Let's go back and play with Zindy!"},
};
// The greeting of the opening, played from its own file.
constexpr const char* kIntroWords = "Hi! I'm Zindy. Let's play!";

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

std::string_view view::ClipWords(int entry) {
  return entry >= 0 && entry < clipCount ? kClips[entry].words : "";
}

std::string_view view::IntroWords() { return kIntroWords; }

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
  captions.Spoken(entry);
  platform::PlaySound(&clipData[entry], SND_ASYNC | SND_NODEFAULT | SND_MEMORY);
}

void TQuorbleWindow::SpeakNumber(int k) {
  if (k >= 1 && k <= 13) PlayClip(kFirstNumberWord + k);
}
