// The three messages to the parent when the program closes: the levels of the full product, the
// other titles, and how to order.
#include <string>

#include "app/quorble_window.h"

namespace {
// Holds the closing texts as arrays of short pieces, glues each array into one string and shows
// the three in turn as message boxes. CanClose calls ShowClosingMessages once the user has
// answered Yes, before the resources are released.
constexpr const char* kCaption = "Order Zindy's Quorble";

// The pieces carry their own spaces and line ends, since Join adds nothing between them. Two
// pieces stand on each source row only to save space; the box breaks lines where a \n stands.
constexpr const char* kLevels[] = {
    "   When your child has learned this\n",        "level of addition, he or she will\n",
    "want to play the game with higher\n",          "levels.  Zindy's Quorble is available\n",
    "with eight levels of math: two levels each\n", "of addition, subtraction, multiplication\n",
    "and division.  Your child will learn\n",       "these levels without even realizing that\n",
    "they are learning.  They only think they\n",   "are having fun.\n",
    "   Also included are three levels of\n",       "playing skills where Zindy plays\n",
    "increasingly smarter games of Fish!\n\n\n",    "Press OK to continue.\n",
};

// A double \n closes the heading and each title but the last, which leaves a blank line between
// the entries.
constexpr const char* kCatalogue[] = {
    "Brindlecote Software, Inc. Educational Titles:\n\n",
    "Zindy's Plimsett: Zindy lays out a garden of\n",
    "face-down cards and your child turns them over\n",
    "two at a time to find a fact and its answer.\n",
    "A memory game that drills subtraction and\n",
    "multiplication facts, with six garden sizes.\n\n",
    "Zindy's Quorble: Go Fish with Zindy, where\n",
    "cards match by their answers.  Eight levels of\n",
    "addition, subtraction, multiplication and\n",
    "division, and three levels of play.\n\n",
    "Zindy's Tarrowby: a board race through\n",
    "Tarrowby Town.  Your child moves Zindy's cart by\n",
    "reading clocks and counting coins, and learns\n",
    "to tell time and to make change on the way.\n\n",
    "Odo Otter's Number Lotto: Odo calls out numbers\n",
    "and your child covers them on a lotto card.\n",
    "Teaches reading and writing numbers to 100,\n",
    "tens and ones, and numbers before and after.\n\n",
    "Wren's Counting Corner: for the youngest.\n",
    "Wren the little bird counts seeds, shells and\n",
    "stars with your child, from 1 to 20, with songs\n",
    "and simple sorting games.  Windows 95 only.\n",
};

// The steps described here follow RunHelpDialog, whose order choice opens the order form; a change
// to that route needs a change to this text.
constexpr const char* kOrdering[] = {
    "   To order any of these programs, click on the\n",
    "HELP button on the bottom left of the screen and\n",
    "choose the order option, fill in the dialog box and\n",
    "follow instructions.  Or print the file order.txt and\n",
    "mail to the address on the form:\n\n",
    "\tBrindlecote Software, Inc.\n",
    "\tP.O. Box 2417\n",
    "\tFernhill, PA 19099\n\n\n",
    "   Members of Hearthlink Online can also order\n",
    "online, for a small extra charge that is billed\n",
    "to their Hearthlink account.  Use the keyword\n",
    "BRINDLECOTE and ask for seller number 4417 in\n",
    "the software shop.\n\n",
    "For the latest versions of our software, or to\n",
    "send us email, visit our home page at:\n\n",
    "  http://www.brindlecote.example/\n",
};

// Taking the array by reference lets the compiler deduce N, 14 for kLevels, so pieces can be added
// or removed without keeping a count.
template <std::size_t N>
std::string Join(const char* const (&pieces)[N]) {
  std::string text;
  for (const char* piece : pieces) text += piece;
  return text;
}
}  // namespace

void TQuorbleWindow::ShowClosingMessages() {
  // Each box waits for its OK before the next one opens. The results are ignored, so nothing here
  // can call off the close.
  MessageBox(Join(kLevels), kCaption, MB_OK);
  MessageBox(Join(kCatalogue), kCaption, MB_OK);
  MessageBox(Join(kOrdering), kCaption, MB_OK);
}
