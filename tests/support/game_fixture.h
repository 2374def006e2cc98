// A card table for tests: the main window on the virtual clock with the game's clips loaded, every
// message box and dialog answered and recorded, and a game state laid out in a few lines.
//
//   zq_test::GameTable table;                       // a dealt game, its opening skipped
//   table.Lay({.player = {{1, 2}, {3, 1}}, .zindy = {{2, 1}}, .zindyBooks = {4}});
//   table.ZindyAsked(2);
//   table.ClickCard(table.PlayerSlot(3));           // a posted click, as the child makes it
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/quorble_window.h"
#include "invariants.h"
#include "platform/testing.h"

namespace zq_test {

// The window's clips, in the source tree.
inline std::string SoundsDir() {
  return (std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "data" /
          "sounds")
      .string();
}

// Every modal is answered as a child who wants to go on playing would: OK to every dialog and
// message box, No to every yes/no question (so "Do you want to quit?" keeps the game).
inline int AnswerToGoOn(const platform::test::ModalRecord& record) {
  if (record.kind == platform::test::ModalRecord::Kind::MessageBox &&
      (record.type & 0xF) == MB_YESNO) {
    return IDNO;
  }
  return IDOK;
}

// One step of what Zindy said: the clip, the speaking time her mouth was given, and the pause
// from the mouth coming to rest to the next step. For the last step the pause is everything up to
// now (the pause and whatever followed, such as a card flight).
struct SpokenStep {
  std::string clip;
  std::uint32_t tick = 0;
  int speakingMs = 0;  // -1: played without the mouth
  int pauseMs = 0;
};

// Cards of one kind held in one slot.
struct Cards {
  int kind = 0;
  int count = 0;
};

// A game state. Hands are listed in the order their slots fill (4, 3, 5, 2, 6, 1, 7); books are
// the kinds each side has laid down. The pond is whatever is left: cardsDrawn and the copies used
// follow from the cards placed.
struct Layout {
  std::vector<Cards> player{};
  std::vector<Cards> zindy{};
  std::vector<int> playerBooks{};
  std::vector<int> zindyBooks{};
};

// The seven kinds every laid-out game uses: kind k reads addendA + addendB, values all different.
inline constexpr std::pair<int, int> kTestKinds[8] = {{0, 0}, {1, 2}, {0, 4}, {3, 2},
                                                      {6, 0}, {3, 4}, {5, 6}, {6, 6}};

class GameTable {
 public:
  enum class Opening {
    Skipped,  // the table is up, the game's clips loaded and timer 1 running; nothing was painted
    Real,     // Create() and the first paint, with the opening and the setup dialog answered OK
  };

  explicit GameTable(Opening opening = Opening::Skipped, std::uint32_t seed = 1)
      : window(NewWindow()), w(*window) {
    platform::test::SetModalScript([this](const platform::test::ModalRecord& record) {
      const auto it = answers_.find(record.text);
      return it != answers_.end() ? it->second : AnswerToGoOn(record);
    });
    // Every wait shows what the speech ticks are meanwhile: that is how the steps are measured.
    platform::test::SetIdleHook([this] { Idle(); });
    w.Seed(seed);
    w.NewGame();  // the constructor dealt from the time of day
    if (opening == Opening::Real) {
      w.Create();
      platform::test::ProcessMessages();
    } else {
      w.firstPaintPending = 0;
      w.tableShown = 1;
      w.pendingBookCheck = 0;
      w.LoadClips(1);
      w.SetTimer(1, 10000);
    }
  }

  ~GameTable() {
    platform::test::SetIdleHook(nullptr);
    window.reset();
    platform::test::ClearModalScript();
    platform::test::SetDataDirs({});
  }

  GameTable(const GameTable&) = delete;
  GameTable& operator=(const GameTable&) = delete;

  // ---- laying out a state
  // Gives kinds 1..7 the addends of kTestKinds (or of `kinds`), with the value table to match.
  void Kinds(const std::pair<int, int> (&kinds)[8] = kTestKinds) {
    for (ValueEntry& entry : w.valueTable) entry.inUse = 0;
    for (int k = 1; k <= 7; ++k) {
      CardKind& kind = w.cardKinds[k];
      kind.addendA = kinds[k].first;
      kind.addendB = kinds[k].second;
      kind.valueIndex = kind.addendA + kind.addendB + 1;
      w.valueTable[kind.valueIndex].inUse = 1;
    }
  }

  // Lays out hands and books on the test kinds; the rest of the deck is the pond. Turn fields and
  // what Zindy last said are left as they were: set them with the turn setters below.
  void Lay(const Layout& layout) {
    Kinds();
    int copies[8] = {};
    auto hand = [&](HandSlot(&slots)[8], std::int32_t& used, const std::vector<Cards>& cards) {
      for (HandSlot& slot : slots) slot = HandSlot{};
      used = 0;
      for (const Cards& c : cards) {
        slots[kFillOrder[++used]] = HandSlot{c.kind, c.count};
        copies[c.kind] += c.count;
      }
    };
    hand(w.playerHand, w.playerSlotsUsed, layout.player);
    hand(w.zindyHand, w.zindySlotsUsed, layout.zindy);
    for (int kind : layout.playerBooks) copies[kind] += 4;
    for (int kind : layout.zindyBooks) copies[kind] += 4;
    w.playerBooks = int(layout.playerBooks.size());
    w.zindyBooks = int(layout.zindyBooks.size());
    w.playerPileShown = w.playerBooks > 0;
    w.zindyPileShown = w.zindyBooks > 0;
    w.cardsDrawn = 0;
    for (int k = 1; k <= 7; ++k) {
      if (copies[k] > 4) ADD_FAILURE() << "layout holds " << copies[k] << " cards of kind " << k;
      for (int c = 1; c <= 4; ++c) w.cardKinds[k].copyUsed[c] = c <= copies[k];
      w.cardsDrawn += copies[k];
    }
  }

  // The three turn states of a game.
  void PlayerToAsk() { SetTurn(1, 0, 0); }
  void PlayerMustDraw(int askedKind) {
    SetTurn(1, 1, 1);
    w.playerAskedKind = askedKind;
    w.lastSpeech = 3;  // "go fish"
  }
  void ZindyAsked(int kind) {
    SetTurn(0, 0, 0);
    w.zindyAskedKind = kind;
    w.zindyAskedSlot = ZindySlot(kind);
    w.lastSpeech = 1;  // "gimme" and the number
    w.lastNumber = w.cardKinds[kind].valueIndex;
  }

  // ---- looking at the game
  enum class Turn { PlayerToAsk, PlayerMustDraw, ZindyAsked, GameOver, Inconsistent };
  Turn TurnState() const {
    if (w.puzzleMode) return Turn::GameOver;
    if (w.playerTurn == 1 && w.playerAsked == 0 && w.playerMustDraw == 0) return Turn::PlayerToAsk;
    if (w.playerTurn == 1 && w.playerAsked == 1 && w.playerMustDraw == 1)
      return Turn::PlayerMustDraw;
    if (w.playerTurn == 0 && w.playerMustDraw == 0 && w.zindyAskedSlot >= 1 &&
        w.zindyAskedSlot <= 7 && w.zindyHand[w.zindyAskedSlot].count > 0 &&
        w.zindyHand[w.zindyAskedSlot].kind == w.zindyAskedKind) {
      return Turn::ZindyAsked;
    }
    return Turn::Inconsistent;
  }

  // The game state in one line, to compare before and after and to read in a failure.
  std::string Describe() const {
    auto hand = [](const HandSlot(&slots)[8]) {
      std::string text;
      for (int s = 1; s <= 7; ++s) {
        if (slots[s].count == 0 && slots[s].kind == 0) continue;
        text += " " + std::to_string(s) + ":K" + std::to_string(slots[s].kind) + "x" +
                std::to_string(slots[s].count);
      }
      return text;
    };
    return "player" + hand(w.playerHand) + " | zindy" + hand(w.zindyHand) + " | drawn " +
           std::to_string(w.cardsDrawn) + " books " + std::to_string(w.playerBooks) + "/" +
           std::to_string(w.zindyBooks) + " turn " + std::to_string(w.playerTurn) + "/" +
           std::to_string(w.playerAsked) + "/" + std::to_string(w.playerMustDraw) + " asked K" +
           std::to_string(w.playerAskedKind) + ", Zindy K" + std::to_string(w.zindyAskedKind) +
           "@" + std::to_string(w.zindyAskedSlot) + " said " + std::to_string(w.lastSpeech) + "/" +
           std::to_string(w.lastNumber) + (w.puzzleMode ? " puzzle" : "");
  }

  int PlayerSlot(int kind) const { return SlotOf(w.playerHand, kind); }
  int ZindySlot(int kind) const { return SlotOf(w.zindyHand, kind); }
  int PlayerCount(int kind) const { return w.playerHand[PlayerSlot(kind)].count; }
  int ZindyCount(int kind) const { return w.zindyHand[ZindySlot(kind)].count; }
  // The file name of the number word for a kind's value, e.g. "7.wav".
  std::string NumberClip(int kind) const {
    return std::to_string(w.cardKinds[kind].addendA + w.cardKinds[kind].addendB) + ".wav";
  }

  // ---- the child's clicks, posted and handled as the window system delivers them
  static constexpr TPoint kPond{312, 309};
  static constexpr TPoint kZindy{316, 85};
  static TPoint CardPlace(int slot) { return TPoint{70 * slot + 35, 410}; }

  void Click(TPoint at, bool right = false) {
    platform::test::PostClick(w, at.x, at.y, right);
    platform::test::ProcessMessages();
  }
  void ClickCard(int slot) { Click(CardPlace(slot)); }
  void ClickPond() { Click(kPond); }
  void ClickZindy() { Click(kZindy); }

  // ---- what was said and shown
  std::size_t SoundMark() const { return platform::test::SoundLog().size(); }
  std::vector<platform::test::SoundRecord> SoundsSince(std::size_t mark) const {
    const auto& log = platform::test::SoundLog();
    return {log.begin() + std::ptrdiff_t(mark), log.end()};
  }
  std::vector<std::string> ClipsSince(std::size_t mark) const {
    std::vector<std::string> clips;
    for (const auto& record : SoundsSince(mark)) clips.push_back(record.clip);
    return clips;
  }
  // What was said since `mark`, step by step.
  std::vector<SpokenStep> SpokenSince(std::size_t mark) const {
    const auto sounds = SoundsSince(mark);
    std::vector<SpokenStep> steps;
    for (std::size_t i = 0; i < sounds.size(); ++i) {
      SpokenStep step{sounds[i].clip, sounds[i].tick, -1, 0};
      const auto it = speech_.find(sounds[i].tick);
      const std::uint32_t until =
          i + 1 < sounds.size() ? sounds[i + 1].tick : platform::GetTickCount();
      if (it != speech_.end()) {
        step.speakingMs = int(it->second.end - sounds[i].tick);
        // No wait after the mouth stopped: the next step began at once.
        if (it->second.rest != 0 && it->second.rest <= until)
          step.pauseMs = int(until - it->second.rest);
      }
      steps.push_back(step);
    }
    return steps;
  }
  // From now on the message box saying `text` is answered with `answer`.
  void Answer(const std::string& text, int answer) { answers_[text] = answer; }
  // A hook of the test's own on every wait (the table keeps the platform's idle hook).
  void OnIdle(std::function<void()> hook) { idleHook_ = std::move(hook); }

  // Message boxes that report an internal inconsistency: caption "ERROR", or none at all.
  static std::vector<platform::test::ModalRecord> ErrorBoxes() {
    std::vector<platform::test::ModalRecord> errors;
    for (const auto& record : platform::test::ModalLog()) {
      if (record.kind == platform::test::ModalRecord::Kind::MessageBox &&
          (record.caption == "ERROR" || record.caption.empty())) {
        errors.push_back(record);
      }
    }
    return errors;
  }

  std::unique_ptr<TQuorbleWindow> window;
  TQuorbleWindow& w;

 private:
  struct SpeechTicks {
    std::uint32_t end = 0;
    std::uint32_t rest = 0;  // the first wait once the mouth had run its time
  };
  void Idle() {
    const std::uint32_t now = platform::GetTickCount();
    SpeechTicks& ticks = speech_[w.speechStartTick];
    ticks.end = w.speechEndTick;
    if (ticks.rest == 0 && std::int32_t(now - w.speechEndTick) >= 0) ticks.rest = now;
    if (idleHook_) idleHook_();
  }
  std::map<std::uint32_t, SpeechTicks> speech_;  // by speechStartTick
  std::function<void()> idleHook_;
  std::map<std::string, int> answers_;

  // The seams are set before the window exists: its constructor already reads the clock.
  static std::unique_ptr<TQuorbleWindow> NewWindow() {
    platform::test::UseVirtualClock();
    platform::test::SetDataDirs({SoundsDir()});
    platform::test::ClearModalLog();
    platform::test::ClearSoundLog();
    return std::make_unique<TQuorbleWindow>(nullptr, "Zindy's Quorble");
  }
  void SetTurn(int playerTurn, int playerAsked, int playerMustDraw) {
    w.playerTurn = playerTurn;
    w.playerAsked = playerAsked;
    w.playerMustDraw = playerMustDraw;
  }
  static int SlotOf(const HandSlot (&hand)[8], int kind) {
    for (int s = 1; s <= 7; ++s) {
      if (hand[s].count > 0 && hand[s].kind == kind) return s;
    }
    return 0;
  }
};

}  // namespace zq_test
