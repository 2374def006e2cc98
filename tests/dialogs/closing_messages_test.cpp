// The three closing messages: shown after Yes to the quit question, in their order.
#include "dialog_fixture.h"

namespace {

class ClosingMessages : public DialogTest {
 protected:
  // Replaces the script that the base SetUp installed, so handlers and boxAnswer have no effect
  // afterwards. The quit value is captured by copy because the script runs after this call has
  // returned.
  void Answer(int quit) {
    platform::test::SetModalScript(
        [quit](const platform::test::ModalRecord& r) { return r.caption == "Quit" ? quit : IDOK; });
  }
};

TEST_F(ClosingMessages, YesShowsLevelsCatalogueAndOrderingInThatOrder) {
  Answer(IDYES);
  ASSERT_TRUE(window->CanClose());
  const auto boxes = Boxes();
  // Stops the test on a wrong count, since the checks below index boxes 0 to 3.
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0].caption, "Quit");
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(boxes[i].caption, "Order Zindy's Quorble");
    EXPECT_EQ(boxes[i].type, MB_OK);
    EXPECT_LT(boxes[i].text.size(), 2000u);
    EXPECT_EQ(boxes[i].text.back(), '\n');
  }
  const std::string& levels = boxes[1].text;
  // With a start position of 0, rfind can match only at the very beginning, so this is a prefix
  // test.
  EXPECT_EQ(levels.rfind("   When your child has learned this\nlevel of addition", 0), 0u);
  EXPECT_NE(levels.find("increasingly smarter games of Fish!\n\n\nPress OK to continue.\n"),
            std::string::npos);

  const std::string& catalogue = boxes[2].text;
  EXPECT_EQ(catalogue.rfind("Brindlecote Software, Inc. Educational Titles:\n\n", 0), 0u);
  // Each search starts where the previous title was found, which makes the loop check order as
  // well as presence. After a miss it holds npos, so the titles that follow are reported too.
  std::size_t at = 0;
  for (const char* title : {"Zindy's Plimsett", "Zindy's Quorble", "Zindy's Tarrowby",
                            "Odo Otter's Number Lotto", "Wren's Counting Corner"}) {
    const std::size_t found = catalogue.find(std::string(title) + ":", at);
    EXPECT_NE(found, std::string::npos) << title;
    at = found;
  }
  EXPECT_EQ(catalogue.find("\n\n\n"), std::string::npos) << "one blank line between paragraphs";

  const std::string& ordering = boxes[3].text;
  EXPECT_EQ(ordering.rfind("   To order any of these programs, click on the\n", 0), 0u);
  EXPECT_NE(ordering.find("mail to the address on the form:\n\n\tBrindlecote Software, Inc.\n"
                          "\tP.O. Box 2417\n\tFernhill, PA 19099\n\n\n"),
            std::string::npos);
  EXPECT_NE(ordering.find("Hearthlink"), std::string::npos);
  EXPECT_NE(ordering.find("BRINDLECOTE"), std::string::npos);
  EXPECT_NE(ordering.find("4417"), std::string::npos);
  const std::string web =
      "For the latest versions of our software, or to\nsend us email, visit our home page at:\n\n"
      "  http://www.brindlecote.example/\n";
  // Comparing a tail of equal length requires the web paragraph to be the last thing in the
  // message.
  EXPECT_EQ(ordering.substr(ordering.size() - web.size()), web);
}

TEST_F(ClosingMessages, NoShowsNone) {
  Answer(IDNO);
  EXPECT_FALSE(window->CanClose());
  // Checked before the second CanClose, because the log keeps growing within a test.
  EXPECT_EQ(Shown(), (std::vector<std::string>{"box:Quit"}));
  // A refused quit must leave the same window able to close later.
  Answer(IDYES);
  EXPECT_TRUE(window->CanClose());
}

}  // namespace
