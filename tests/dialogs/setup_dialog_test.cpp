// The setup dialog of the opening: the name with its capital, the levels, and the close box.
#include <cstring>

#include "dialog_fixture.h"

namespace {

class SetupDialog : public DialogTest {};

TEST_F(SetupDialog, OpensWithPlayerAdditionAndEasyAndOnlyThoseCanBeChosen) {
  OnDialog(101, [](TDialog& d) {
    EXPECT_EQ(d.Caption(), "Enter Player Name");
    EXPECT_EQ(d.Text(101), "Player");
    EXPECT_TRUE(d.HasFocus(101));
    for (int id : {102, 111}) {
      EXPECT_TRUE(d.Checked(id)) << id;
      EXPECT_TRUE(d.IsEnabled(id)) << id;
    }
    for (int id : {103, 104, 105, 106, 108, 109, 110, 112, 113}) {
      EXPECT_FALSE(d.Checked(id)) << id;
      EXPECT_FALSE(d.IsEnabled(id)) << id;
      d.Click(id);
      EXPECT_FALSE(d.Checked(id)) << id;
    }
    return IDOK;
  });
  window->RunSetupDialog();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"dialog:101"}));
  EXPECT_STREQ(window->setupRecord.playerName, "Player");
  const std::int32_t math[8] = {1, 0, 0, 0, 0, 0, 0, 0};
  const std::int32_t playing[3] = {1, 0, 0};
  EXPECT_EQ(std::memcmp(window->setupRecord.mathLevel, math, sizeof math), 0);
  EXPECT_EQ(std::memcmp(window->setupRecord.playingLevel, playing, sizeof playing), 0);
}

TEST_F(SetupDialog, TheNameIsKeptAsTypedExceptALowerCaseFirstLetter) {
  struct Case {
    const char* typed;  // UTF-8 keys, replacing the selected "Player"
    const char* name;   // Latin-1, as the table will write it
  } cases[] = {
      {"", "Player"},  // OK without typing
      {"tom", "Tom"},
      {"zoe", "Zoe"},
      {"Ann", "Ann"},
      {"mcKay", "McKay"},
      {"\u00e9lise", "\xE9lise"},  // an accented first letter stays as typed
      {"\u00c5sa", "\xC5sa"},
      {"7up", "7up"},
      {" bo", " bo"},
      {"iiiiiiiiiii", "Iiiiiiii"},  // a ninth character cannot be typed
      {"\b", ""},                   // an empty name stays empty
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::strcpy(window->setupRecord.playerName, "Player");
    OnDialog(101, [&](TDialog& d) {
      d.TypeText(101, c.typed);
      return IDOK;
    });
    window->RunSetupDialog();
    EXPECT_EQ(std::string(window->setupRecord.playerName), c.name);
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(SetupDialog, AnyNameFitsTheNineByteRecord) {
  // Letters of two bytes in UTF-8 are one byte here; what Latin-1 cannot hold is not typed.
  struct Case {
    const char* typed;
    const char* name;
  } cases[] = {
      {"\u00ef\u00ef\u00ef\u00ef\u00ef\u00ef\u00ef\u00ef\u00ef\u00ef",
       "\xEF\xEF\xEF\xEF\xEF\xEF\xEF\xEF"},
      {"\u0141ukasz", "Ukasz"},    // the refused letter leaves a lower-case first letter
      {"\u674e\u660e", "Player"},  // nothing typed: the selected name stays
      {"J\u00fcrgen \u00c7", "J\xFCrgen \xC7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::strcpy(window->setupRecord.playerName, "Player");
    window->setupRecord.mathLevel[0] = 1;
    OnDialog(101, [&](TDialog& d) {
      d.TypeText(101, c.typed);
      return IDOK;
    });
    window->RunSetupDialog();
    EXPECT_EQ(std::string(window->setupRecord.playerName), c.name);
    EXPECT_LE(strnlen(window->setupRecord.playerName, 9), 8u);
    EXPECT_EQ(int(window->setupRecord.mathLevel[0]), 1) << "the level after the name is intact";
  }
}

TEST_F(SetupDialog, TheCloseBoxIsReportedAndKeepsTheRecord) {
  OnDialog(101, [](TDialog& d) {
    d.TypeText(101, "tom");
    d.Click(111);
    return IDCANCEL;
  });
  window->RunSetupDialog();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"dialog:101", "box:RunDialogs"}));
  EXPECT_EQ(Boxes()[0].text, "error executing TOneNameDialog");
  EXPECT_EQ(Boxes()[0].type, MB_OK);
  EXPECT_STREQ(window->setupRecord.playerName, "Player");
  EXPECT_EQ(int(window->setupRecord.mathLevel[0]), 1);
  EXPECT_EQ(int(window->setupRecord.playingLevel[0]), 1);
}

}  // namespace
