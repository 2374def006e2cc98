// The hidden message: which key sequences show it, what it shows, and that it is shown once.
#include <cstring>

#include "dialog_fixture.h"

namespace {

class HiddenMessage : public DialogTest {
 protected:
  // Typing as the window gets it: character messages through its response table.
  void Type(const std::string& keys) {
    for (unsigned char key : keys) window->Dispatch(TMessage{WM_CHAR, key, {}});
  }
  int MessagesShown() const { return int(Boxes().size()); }
};

TEST_F(HiddenMessage, OnlyTheKeyWordAsItsFirstKeysShowsTheMessage) {
  struct Case {
    const char* keys;
    int shown;
  } cases[] = {
      {"tabby", 1},          {"tabbytabby", 1},  // once per run
      {"tabbyxyz tabby", 1}, {"tab", 0},
      {"xtabby", 0},                        // a wrong first key spoils it for the run
      {"taxbytabby", 0},     {"TABBY", 0},  // the letter case counts
      {"Tabby", 0},          {"tabbY", 0},
      {"tabbx", 0},          {"tabbxy", 0},  // the sixth key leaves "tabb"...
      {"tabbxyy", 1},                        // ...and the seventh completes it
      {"tabbxyxy", 0},       {"tabbxyxyy", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    window = std::make_unique<TQuorbleWindow>(nullptr, "test");
    platform::test::ClearModalLog();
    Type(c.keys);
    EXPECT_EQ(MessagesShown(), c.shown);
  }
}

TEST_F(HiddenMessage, ShowsTheFirstPartOfTheAboutTextAndLeavesBothStoredRunsAsTheyWere) {
  std::uint8_t about[43], word[6];
  std::memcpy(about, window->aboutText, sizeof about);
  std::memcpy(word, window->keyWord, sizeof word);
  EXPECT_NE(std::memcmp(word, "tabby", 5), 0) << "the word is stored scrambled";

  Type("tabby");
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "Zindy's Quorble V2.0, made with purrs!");
  EXPECT_EQ(Boxes()[0].text.size(), 38u);
  EXPECT_EQ(Boxes()[0].caption, "");
  EXPECT_EQ(Boxes()[0].type, MB_OK);
  EXPECT_EQ(std::memcmp(window->aboutText, about, sizeof about), 0);
  EXPECT_EQ(std::memcmp(window->keyWord, word, sizeof word), 0);
  EXPECT_EQ(std::string(window->typedKeys), "     ");
  EXPECT_EQ(window->typedCount, 5);

  // The about box afterwards still shows the whole text.
  platform::test::ClearModalLog();
  window->ShowAbout();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "Zindy's Quorble V2.0, made with purrs! :-)");
}

TEST_F(HiddenMessage, KeysCountTheSameOnThePuzzleScreen) {
  window->puzzleMode = 1;
  Type("tab");
  window->puzzleMode = 0;
  Type("by");
  EXPECT_EQ(MessagesShown(), 1);
}

TEST_F(HiddenMessage, OnlyTheCharacterCodeOfAKeyCounts) {
  for (char c : std::string("tabby")) window->EvChar(0x4100u | std::uint8_t(c), 3, 0xFFFF);
  EXPECT_EQ(MessagesShown(), 1);
}

TEST_F(HiddenMessage, TheOpeningStartsTheCountAfresh) {
  Type("xx");
  window->typedCount = 0;  // as the opening does when the setup dialog has closed
  Type("tabby");
  EXPECT_EQ(MessagesShown(), 1);
}

}  // namespace
