// Captions: what the strip says at each clip of a spoken sequence, what it says while the game
// waits for a move, a whole seeded game's captions, and the words table against the script the
// voice is made from.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game_fixture.h"
#include "right_answer.h"

namespace {

using zq_test::GameTable;

// The caption shown while each clip was said: read at the first wait after the clip started.
class CaptionLog {
 public:
  // Starting at the current end of the sound log keeps clips played while the table was set up out
  // of the result. The idle hook holds this object's address, so the log has to stay where it was
  // built for as long as the table still waits.
  explicit CaptionLog(GameTable& t) : t_(t) {
    seen_ = t.SoundMark();
    t.OnIdle([this] { Look(); });
  }
  // A clip started after the last wait has not been paired yet, so one more look gives it the
  // caption that stands now. The list is moved out, which makes this a call for the end of a test.
  std::vector<std::pair<std::string, std::string>> Take() {
    Look();
    return std::move(log_);
  }

 private:
  // Pairs the clips logged since the previous look with the caption of this moment. Two clips
  // started between two waits would both get the later caption, so the pairing relies on a wait
  // after each clip.
  void Look() {
    const auto& sounds = platform::test::SoundLog();
    for (; seen_ < sounds.size(); ++seen_) {
      // A sound logged with an empty name played no clip and has no caption to check, but it is
      // still counted as seen.
      if (!sounds[seen_].clip.empty()) log_.emplace_back(sounds[seen_].clip, t_.w.CaptionText());
    }
  }
  GameTable& t_;
  // Index of the first log entry not yet paired. It never goes back, so clearing the sound log
  // midway would make the loop pass over new clips.
  std::size_t seen_ = 0;
  std::vector<std::pair<std::string, std::string>> log_;
};

using Said = std::vector<std::pair<std::string, std::string>>;

// The clip bank's files, entry by entry.
constexpr const char* kFiles[clipCount] = {
    "iwon.wav",  "youwon.wav", "thats.wav",   "comeon.wav",   "cardwith.wav", "pickcard.wav",
    "hmm.wav",   "ubookof.wav", "bookof.wav", "turnnow.wav",  "yourturn.wav", "ipick.wav",
    "yougo.wav", "gofish.wav", "gimme.wav",   "oops.wav",     "0.wav",        "1.wav",
    "2.wav",     "3.wav",      "4.wav",       "5.wav",        "6.wav",        "7.wav",
    "8.wav",     "9.wav",      "10.wav",      "11.wav",       "12.wav",       "plus.wav",
    "havefun.wav", "click.wav", "backgame.wav"};

// The position in kFiles is the entry number the words table expects: "gofish.wav" is found at 13,
// so the answer is ClipWords(13).
std::string WordsOf(const std::string& file) {
  for (int entry = 0; entry < clipCount; ++entry) {
    if (file == kFiles[entry]) return std::string(view::ClipWords(entry));
  }
  return {};
}

TEST(Captions, BuildUpEachSentenceAsItsClipsAreSaidAndThenTellWhoseTurnItIs) {
  struct Case {
    const char* what;
    std::function<void(GameTable&)> act;
    Said said;
    std::string waiting;
  } cases[] = {
      {"the child asks for 1 + 2, which Zindy lacks",
       [](GameTable& t) {
         t.Lay({.player = {{1, 1}, {2, 1}}, .zindy = {{3, 1}}});
         t.PlayerToAsk();
         t.ClickCard(t.PlayerSlot(1));
       },
       {{"1.wav", "1"}, {"plus.wav", "1 plus"}, {"2.wav", "1 plus 2"}, {"gofish.wav", "Go fish!"}},
       "Your turn: pick a card from the pond"},
      {"a wrong card while he lacks what she asked for",
       [](GameTable& t) {
         t.Lay({.player = {{1, 1}, {2, 1}}, .zindy = {{3, 1}}});
         t.ZindyAsked(3);
         t.ClickCard(t.PlayerSlot(2));
       },
       {{"thats.wav", "That makes"},
        {"4.wav", "That makes 4."},
        {"gimme.wav", "Give me all your cards that make"},
        {"5.wav", "Give me all your cards that make 5."}},
       "Zindy's turn. Give me all your cards that make 5."},
      {"the pond while he holds it",
       [](GameTable& t) {
         t.Lay({.player = {{1, 1}, {3, 1}}, .zindy = {{3, 1}}});
         t.ZindyAsked(3);
         t.ClickPond();
       },
       {{"oops.wav", "Oops! You have one."},
        {"gimme.wav", "Give me all your cards that make"},
        {"5.wav", "Give me all your cards that make 5."}},
       "Zindy's turn. Give me all your cards that make 5."},
      {"a right click on a card",
       [](GameTable& t) {
         t.Lay({.player = {{6, 1}}, .zindy = {{3, 1}}});
         t.PlayerToAsk();
         t.Click(GameTable::CardPlace(4), true);
       },
       {{"thats.wav", "That makes"}, {"11.wav", "That makes 11."}},
       "Your turn"},
      {"the last book ends the game",
       [](GameTable& t) {
         t.Lay({.player = {{1, 3}}, .playerBooks = {2, 3, 4}, .zindyBooks = {5, 6, 7}});
         t.PlayerMustDraw(1);
         t.ClickPond();
       },
       {{"ubookof.wav", "You have a book of"},
        {"3.wav", "You have a book of 3."},
        {"youwon.wav", "You won! Hooray!"},
        {"havefun.wav", "Have fun with the puzzle!"}},
       "Choose how many pieces: 4, 8, 16 or 32."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameTable t;
    CaptionLog log(t);
    c.act(t);
    EXPECT_EQ(log.Take(), c.said);
    EXPECT_EQ(t.w.CaptionText(), c.waiting);
  }
}

TEST(Captions, GreetTheChildAndWaitForHisFirstAsk) {
  GameTable t(GameTable::Opening::Skipped);
  // The first paint runs the opening only in this state, so both fields are set before the window
  // is created.
  t.w.firstPaintPending = 1;
  t.w.tableShown = 0;
  std::string greeting;
  t.OnIdle([&] {
    // Later waits may show other captions, so the first one that isn't empty is kept.
    if (greeting.empty()) greeting = t.w.CaptionText();
  });
  t.w.Create();
  // Create leaves the first paint pending; handling the messages is what runs the opening.
  platform::test::ProcessMessages();
  EXPECT_EQ(greeting, "Hi! I'm Zindy. Let's play!");
  EXPECT_EQ(t.w.CaptionText().substr(0, 9), "Your turn");
}

// A seeded game played to its end: every clip's caption ends with its words (a number word as
// its numeral), and between moves the strip names whose move it is.
TEST(Captions, FollowAWholeGame) {
  GameTable t(GameTable::Opening::Skipped, 5);
  CaptionLog log(t);
  int moves = 0;
  // The limit of 400 moves keeps a game that never reaches the puzzle from hanging the suite; the
  // check after the loop then fails.
  while (!t.w.puzzleMode && moves++ < 400) {
    t.Click(zq_test::RightClick(t.w));
    // The move that ends the game opens the puzzle, where the caption no longer names a turn.
    if (t.w.puzzleMode) break;
    const std::string turn = t.w.playerTurn == 1 ? "Your turn" : "Zindy's turn";
    ASSERT_EQ(t.w.CaptionText().substr(0, turn.size()), turn) << t.w.CaptionText();
  }
  ASSERT_TRUE(t.w.puzzleMode);
  const Said said = log.Take();
  ASSERT_GT(said.size(), 40u);
  for (const auto& [clip, caption] : said) {
    const std::string name = clip.substr(0, clip.size() - 4);
    const bool number = name.find_first_not_of("0123456789") == std::string::npos;
    // A number closes its sentence with a mark, or stands as an addend.
    const std::string tail = number ? caption.substr(0, caption.find_last_not_of(".?") + 1) : caption;
    EXPECT_TRUE(tail.ends_with(number ? name : WordsOf(clip))) << clip << ": " << caption;
    if (number) {
      // The character before the numeral must be a space, or "1.wav" would pass on "That makes
      // 11."; a first addend is the whole caption and has nothing before it.
      EXPECT_TRUE(tail.size() == name.size() || tail[tail.size() - name.size() - 1] == ' ');
    }
  }
}

struct ScriptLine {
  int speakingMs;
  std::string words;
};

// The clip table of tools/make-voice, by file: name|speaking time|pace|words.
std::map<std::string, ScriptLine> VoiceScript() {
  std::ifstream script(ZQ_SOURCE_DIR "/tools/make-voice");
  std::map<std::string, ScriptLine> lines;
  for (std::string line; std::getline(script, line);) {
    std::istringstream fields(line);
    std::string name, ms, pace, words;
    if (std::getline(fields, name, '|') && std::getline(fields, ms, '|') &&
        std::getline(fields, pace, '|') && std::getline(fields, words) &&
        !ms.empty() && ms.find_first_not_of("0123456789") == std::string::npos) {
      lines[name + ".wav"] = {std::stoi(ms), words};
    }
  }
  return lines;
}

// The words table says what the recordings say: the script tools/make-voice speaks them from.
TEST(Captions, AreTheWordsOfTheVoiceScript) {
  std::map<std::string, ScriptLine> spoken = VoiceScript();
  ASSERT_EQ(spoken.count("intro.wav"), 1u);
  EXPECT_EQ(view::IntroWords(), spoken["intro.wav"].words);
  for (int entry = 0; entry < clipCount; ++entry) {
    SCOPED_TRACE(kFiles[entry]);
    EXPECT_EQ(view::ClipWords(entry), spoken[kFiles[entry]].words) << "click.wav has no words";
  }
}

// tools/make-voice refuses a clip that does not end within the speaking time in its script, so the
// script's times must be the game's, or a regenerated clip could outlast its step.
TEST(Captions, TheVoiceScriptFitsEveryClipToItsStepsSpeakingTime) {
  const std::map<std::string, ScriptLine> spoken = VoiceScript();
  for (int entry = 0; entry < clipCount; ++entry) {
    SCOPED_TRACE(kFiles[entry]);
    const auto line = spoken.find(kFiles[entry]);
    if (TQuorbleWindow::SpeakingMs(entry) == 0) {
      EXPECT_EQ(line, spoken.end()) << "a clip played without the mouth is not spoken";
      continue;
    }
    ASSERT_NE(line, spoken.end());
    EXPECT_EQ(line->second.speakingMs, TQuorbleWindow::SpeakingMs(entry));
  }
}

}  // namespace
