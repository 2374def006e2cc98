// The grown-ups' view of what a child has learned: which facts he knows (a grid of the cards'
// addition facts coloured by how often his first answer was right), how fast, and how that went
// day by day; with the child chosen by name, every answer saved as CSV, and a child forgotten.
#pragma once

#include <cstdint>
#include <string>

#include "platform/learning_store.h"

class TFrameWindow;
class QWidget;

namespace platform {

constexpr const char* kLearnedViewTitle = "For grown-ups: what has been learned";
constexpr int kLearnedViewId = 0x4C4E;  // the ModalRecord's resourceId, for the tests' scripts
constexpr int kLearnedDays = 42;        // the plot's last weeks

// Opens the view over `owner`, modal, at the owner's scale, with `child` chosen first when he has
// records (else the child seen last).
void ShowLearnedView(TFrameWindow& owner, LearningStore& store, const std::string& child);

// A fact's colour in the grid as 0xRRGGBB: grey while fewer than kFactsShownWithFewer answers
// back it (a lighter grey for none), else from red through amber to green with the rate of right
// first answers.
std::uint32_t FactColour(const FactFigures& fact);

}  // namespace platform

namespace platform::test {
// While the view is up (a modal script is answering its record): the view, and what a grown-up
// would do in it. Null and no-ops otherwise.
QWidget* LearnedView();
std::string LearnedChild();  // the child chosen
void ChooseLearnedChild(const std::string& child);
bool SaveLearnedCsv(const std::string& path);  // "Save as CSV..." with that file chosen
void ForgetLearnedChild();  // "Forget this child", which asks first (a message box)
// Where the fact a + b lies in the view (logical pixels of the view).
void LearnedCellCentre(int a, int b, int& x, int& y);
}  // namespace platform::test
