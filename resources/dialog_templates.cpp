// The dialog templates compiled into the program: 101 the player setup, 104 the help choice, 102
// the order form. Positions and sizes are dialog units; "none" controls have kNoId.
#include <iterator>

#include "platform/dialog.h"

namespace platform {
namespace {

using K = ControlKind;
// Shared by all three templates below, so a flag changed here changes the frame and caption of
// each dialog at once.
constexpr unsigned kDialogStyle = kPopup | kCaption | kSystemMenu | kModalFrame;

// Each row gives id, kind, text, x, y, width, height and style. Only 102 and 111 start enabled
// among the radio buttons; the others carry kDisabled, so code outside this table has to enable
// them before they can be chosen. No radio button carries kGroup, so the styles do not separate
// the eight math levels (102 to 110, with no 107) from the three playing levels (111 to 113); only
// the ids tell the two sets apart.
constexpr ControlTemplate kSetupControls[] = {
    {kNoId, K::Static, "Player:", 36, 20, 30, 8, kGroup},
    {101, K::Edit, "", 70, 18, 37, 12, kBorder | kTabStop | kGroup},
    {102, K::RadioButton, "Addition (0 - 12)", 144, 32, 93, 12, kTabStop},
    {103, K::RadioButton, "Subtraction (0 - 12)", 144, 48, 75, 12, kTabStop | kDisabled},
    {104, K::RadioButton, "Addition (0 - 18)", 144, 64, 65, 12, kTabStop | kDisabled},
    {105, K::RadioButton, "Subtraction (0 - 18)", 144, 80, 88, 12, kTabStop | kDisabled},
    {106, K::RadioButton, "Multiplication (to 5 times table)", 144, 96, 112, 12,
     kTabStop | kDisabled},
    {108, K::RadioButton, "Division (to 5 times table)", 144, 112, 96, 12, kTabStop | kDisabled},
    {109, K::RadioButton, "Multiplication (to 9 times table)", 144, 128, 110, 12,
     kTabStop | kDisabled},
    {110, K::RadioButton, "Division (to 9 times table)", 144, 144, 99, 12, kTabStop | kDisabled},
    {111, K::RadioButton, "Easy", 38, 63, 28, 12, kTabStop},
    {112, K::RadioButton, "Medium", 38, 80, 56, 12, kTabStop | kDisabled},
    {113, K::RadioButton, "Hard", 38, 97, 28, 12, kTabStop | kDisabled},
    {1, K::PushButton, "Ok", 47, 129, 24, 14, kCentred | kTabStop | kDefault},
    {kNoId, K::Static, "Math Level", 162, 14, 41, 8, kSunken},
    {kNoId, K::Static, "Playing Level", 36, 45, 48, 11, kSunken},
};

// Control ids need to be unique only within one template: 101 is a radio button here and an edit
// field in the other two. Id 1 is the default Ok button in all three.
constexpr ControlTemplate kHelpControls[] = {
    {101, K::RadioButton, "Order Zindy's Quorble", 26, 13, 104, 12, kTabStop | kGroup},
    {102, K::RadioButton, "Help", 26, 29, 28, 12, kTabStop},
    {103, K::RadioButton, "About", 26, 47, 28, 12, kTabStop},
    {1, K::PushButton, "Ok", 64, 68, 24, 14, kTabStop | kDefault},
};

// The six edit fields of the order form share this style. Its scrolling flag is for text wider
// than the field, such as a long entry in the 47 unit Zipcode box; the player setup's edit does
// without it.
constexpr unsigned kOrderEdit = kBorder | kTabStop | kAutoHScroll;
// Row order matters: by the Windows dialog convention a group runs from one kGroup control to the
// next. That makes 112 a group of its own, 113 and 114 the second and 115 and 116 the third, so a
// row moved past a kGroup row changes which buttons exclude each other.
constexpr ControlTemplate kOrderControls[] = {
    {kNoId, K::Static, "Name", 11, 10, 20, 8, 0},
    {101, K::Edit, "", 50, 8, 124, 12, kOrderEdit},
    {kNoId, K::Static, "Address", 11, 23, 29, 8, 0},
    {102, K::Edit, "", 50, 22, 165, 12, kOrderEdit},
    {kNoId, K::Static, "City", 11, 36, 16, 8, 0},
    {103, K::Edit, "", 51, 36, 165, 12, kOrderEdit},
    {kNoId, K::Static, "State", 12, 50, 18, 8, 0},
    {104, K::Edit, "", 50, 50, 84, 12, kOrderEdit},
    {kNoId, K::Static, "Zipcode", 12, 64, 27, 8, 0},
    {105, K::Edit, "", 50, 64, 47, 12, kOrderEdit},
    {kNoId, K::Static, "Country", 12, 77, 26, 9, 0},
    {106, K::Edit, "", 50, 78, 165, 12, kOrderEdit},
    {kNoId, K::Frame, "", 48, 95, 174, 69, 0},
    {107, K::CheckBox, "Order Zindy's Plimsett ($13.95)", 54, 98, 150, 12, kTabStop | kGroup},
    {108, K::CheckBox, "Order Zindy's Quorble ($9.95)", 54, 109, 150, 12, kTabStop},
    {109, K::CheckBox, "Order Zindy's Tarrowby ($9.95)", 54, 120, 140, 12, kTabStop},
    {110, K::CheckBox, "Order Odo Otter's Number Lotto ($9.95)", 54, 131, 150, 12, kTabStop},
    {111, K::CheckBox, "Order Wren's Counting Corner ($14.95)", 54, 142, 161, 12, kTabStop},
    {kNoId, K::Static, "Win95 only!", 163, 153, 50, 8, 0},
    {kNoId, K::Frame, "", 234, 95, 60, 73, 0},
    {kNoId, K::Static, "DISCOUNT", 243, 101, 37, 8, kSunken},
    {kNoId, K::Static, "Order two or", 240, 119, 52, 8, 0},
    {kNoId, K::Static, "more programs", 240, 128, 52, 8, 0},
    {kNoId, K::Static, "and we deduct", 240, 137, 52, 8, 0},
    {kNoId, K::Static, "20% from your", 240, 146, 52, 8, 0},
    {kNoId, K::Static, "order!", 240, 156, 52, 8, 0},
    {kNoId, K::Frame, "", 75, 168, 109, 16, 0},
    {112, K::RadioButton, "PA Residents (6% sales tax)", 80, 170, 100, 12, kTabStop | kGroup},
    {kNoId, K::Frame, "", 9, 190, 63, 28, 0},
    {113, K::RadioButton, "Windows 3.1", 15, 192, 50, 12, kTabStop | kGroup},
    {114, K::RadioButton, "Windows 95", 15, 205, 50, 12, kTabStop},
    {kNoId, K::Frame, "", 120, 190, 177, 28, 0},
    {115, K::RadioButton, "N.Amer S/H ($3.00 first; $1.00 each additional)", 126, 192, 160, 12,
     kTabStop | kGroup},
    {116, K::RadioButton, "Overseas S/H ($5.00 first; $1.00 each additional)", 126, 203, 167, 12,
     kTabStop},
    {1, K::PushButton, "Ok", 83, 200, 24, 14, kCentred | kTabStop | kDefault},
};

// Each entry points at its control array, and std::size takes the count from that same array, so
// rows can be added above without touching a number here.
constexpr DialogTemplate kTemplates[] = {
    {101, "Enter Player Name", kDialogStyle, 18, 18, 288, 171, kSetupControls,
     std::size(kSetupControls)},
    {104, "Help", kDialogStyle, 18, 18, 143, 97, kHelpControls, std::size(kHelpControls)},
    // 297 wide, not 294: the shipping frame ends at 297, and would lose its right border and the
    // end of its last line.
    {102, "Registration Screen", kDialogStyle, 7, 16, 297, 227, kOrderControls,
     std::size(kOrderControls)},
};

}  // namespace

// The result points into the static table, so it stays valid for the whole run and the caller must
// not free it. Looking up 102 passes 101 and 104 and returns the third entry.
const DialogTemplate* FindDialogTemplate(int resourceId) {
  // The loop variable has to be a reference: the address of a copy would dangle once the function
  // returned.
  for (const DialogTemplate& t : kTemplates) {
    if (t.id == resourceId) return &t;
  }
  // An id without a template, such as 103, ends here, so callers must be ready for null.
  return nullptr;
}

}  // namespace platform
