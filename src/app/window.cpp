// Construction and close of the main window: every resource is loaded here once and released
// once, when the user confirms the quit question.
#include <cstring>

#include "app/quorble_window.h"
#include "platform/printer.h"

namespace {
// Builds everything the main window needs in its constructor, keeps the pointer confined while the
// window is active, and gives it all back at the end. The constructor goes from settings to
// resources to positions to the first game, so the state is complete before SetupWindow and Paint
// draw from it. Closing runs through CanClose, which asks, shows the closing messages and then
// calls ReleaseResources; EvDestroy goes straight to ReleaseResources.
constexpr const char* kHelpFile = "tkw.hlp";
constexpr unsigned kBlinkTimer = 1;

// The screen minus a 5-pixel margin: the pointer stays where the child can see it.
TRect CursorClipRect() {
  TScreenDC screen;
  // The size is read on each call, so a changed resolution counts from the next activation; a
  // 640x480 screen gives 5, 5, 635, 475.
  return TRect{5, 5, screen.GetDeviceCaps(HORZRES) - 5, screen.GetDeviceCaps(VERTRES) - 5};
}
}  // namespace

// Constructor and destructor must stay in a file that includes platform/printer.h: the header only
// forward-declares TPrintDC, and the unique_ptr member printerDC needs the full type to delete it.
TQuorbleWindow::TQuorbleWindow(TFrameWindow* parent, const char* title)
    : TFrameWindow(parent, title) {
  firstPaintPending = 1;
  tableShown = 0;
  maxValueIndex = 13;
  puzzleMode = 0;
  hintShown = 0;
  pictureCount = 2, picture = 1, arrowPicture = 0;
  pieceCount = 1, arrangedCount = 0, placedCount = 0;
  // Must be set before pictureMouthRect is worked out from boardLeft and boardTop further down.
  boardWidth = 552, boardHeight = 320, boardLeft = 41, boardTop = 47;

  Attr.x = 0, Attr.y = 0, Attr.w = 640, Attr.h = 480;
  platform::ClipCursor(CursorClipRect());
  Seed(platform::TimeOfDaySeconds());
  tableFont = CreateTableFont();
  StoreSecrets();

  cursorCard = TCursor::Load("CURSOR_1");
  cursorQuestion = TCursor::Load("CURSOR_2");
  cursorStop = TCursor::Load("CURSOR_3");
  bmpTable = TBitmap::Load("BITMAP_1");
  bmpCardBack = TBitmap::Load("BITMAP_2");
  bmpCardFace = TBitmap::Load("BITMAP_3");
  // Each entry loads its own copy of one bitmap, because the first paint overwrites entries 1 to
  // 14 with the background under each slot.
  for (TBitmap& save : bmpSlotSave) save = TBitmap::Load("BITMAP_11");
  bmpPondLast = TBitmap::Load("BITMAP_4");
  bmpBookPile = TBitmap::Load("BITMAP_5");
  bmpPond = TBitmap::Load("BITMAP_6");
  bmpFaceEdge = TBitmap::Load("BITMAP_7");
  bmpBackEdge = TBitmap::Load("BITMAP_10");
  bmpPaw = TBitmap::Load("BITMAP_8");
  bmpPawMask = TBitmap::Load("BITMAP_9");
  bmpPawSaveLeft = TBitmap::Load("BITMAP_12");
  bmpPawSaveRight = TBitmap::Load("BITMAP_12");
  bmpMouth[0] = TBitmap::Load("BITMAP_14");
  bmpMouth[1] = TBitmap::Load("BITMAP_15");
  bmpMouth[2] = TBitmap::Load("BITMAP_16");
  bmpFlyCard = TBitmap::Load("BITMAP_13");
  bmpFlyCardMask = TBitmap::Load("BITMAP_17");
  bmpFlySave = TBitmap::Load("BITMAP_18");
  bmpEdgeSave = TBitmap::Load("BITMAP_19");
  bmpGoFishSign = TBitmap::Load("BITMAP_20");
  bmpLeftEyeOpen = TBitmap::Load("BITMAP_21");
  bmpLeftEyeClosed = TBitmap::Load("BITMAP_22");
  bmpRightEyeOpen = TBitmap::Load("BITMAP_23");
  bmpRightEyeClosed = TBitmap::Load("BITMAP_24");
  bmpPuzzleBackground = TBitmap::Load("BITMAP_25");
  bmpPicture[1] = TBitmap::Load("BITMAP_30");
  bmpPicture[2] = TBitmap::Load("BITMAP_32");
  // Row 0 and column 0 are placeholders that keep the indices 1-based; the loops below start at 1
  // and skip them.
  const char* mouthFrames[3][4] = {{}, {"", "BITMAP_48", "BITMAP_49", "BITMAP_50"},
                                   {"", "BITMAP_54", "BITMAP_55", "BITMAP_56"}};
  for (int p = 1; p <= 2; ++p) {
    for (int f = 1; f <= 3; ++f) bmpPictureMouth[p][f] = TBitmap::Load(mouthFrames[p][f]);
  }

  // Screen positions fixed once from the board's corner: 41 + 316 = 357 and 47 + 97 = 144 here.
  // Moving the board later would not move them.
  pictureMouthRect[1] = TBox{boardLeft + 316, boardTop + 97, 70, 81};
  pictureMouthRect[2] = TBox{boardLeft + 129, boardTop + 215, 39, 36};
  for (int k = 1; k <= 7; ++k) {
    // The step of 70 equals the slot width used in painting, so neighbours touch: slot 1 starts at
    // x = 70, slot 7 at 490.
    slotPos[k] = TPoint{70 * k, 185};
    slotPos[k + 7] = TPoint{70 * k, 373};
  }

  orderForm = TOrderForm{};
  orderForm.titleOrdered[1] = 1;  // this game is ticked on the form
  setupRecord = TSetupRecord{};
  std::strcpy(setupRecord.playerName, "Player");
  setupRecord.mathLevel[0] = 1;
  setupRecord.playingLevel[0] = 1;
  helpChoice = THelpChoice{1, 0, 0};

  BuildValueTable();
  NewGame();
}

TQuorbleWindow::~TQuorbleWindow() = default;

const char* TQuorbleWindow::GetClassName() { return "TQuorbleWindow"; }

void TQuorbleWindow::GetWindowClass(TWindowClass& windowClass) {
  TFrameWindow::GetWindowClass(windowClass);
  windowClass.iconName = "ICON_1";
  windowClass.hasCursor = false;
}

TFont TQuorbleWindow::CreateTableFont() {
  TLogFont record;
  record.height = 25;
  record.width = 0;
  record.weight = 700;
  record.charSet = 0;
  record.quality = 2;           // proof quality
  // 18 is 2 for variable pitch plus 16 for the roman family.
  record.pitchAndFamily = 18;   // variable pitch, roman family
  record.faceName = "Times New Roman";
  return TFont::Create(record);
}

void TQuorbleWindow::EvActivate(unsigned active, bool, TFrameWindow*) {
  if (active) {
    platform::ClipCursor(CursorClipRect());
  } else {
    platform::ClipCursor(std::nullopt);  // free on the whole screen
  }
}

bool TQuorbleWindow::CanClose() {
  if (MessageBox("Do you want to quit?", "Quit", MB_YESNO) != IDYES) {
    // Declining while the reward puzzle is up leaves it for a new game, as its back button does.
    if (gameInProgress == 0) BackToGame();
    return false;
  }
  ShowClosingMessages();
  ReleaseResources();
  return true;
}

// Another program destroyed the window: nothing is left to ask, and the program ends.
void TQuorbleWindow::EvDestroy() { ReleaseResources(); }

void TQuorbleWindow::ReleaseResources() {
  tableFont.Delete();
  // The list holds pointers so that Delete acts on the members themselves.
  for (TBitmap* bitmap :
       {&bmpTable, &bmpCardBack, &bmpCardFace, &bmpFlyCard, &bmpFlyCardMask, &bmpFlySave,
        &bmpEdgeSave, &bmpFaceEdge, &bmpBackEdge, &bmpPond, &bmpPondLast, &bmpBookPile, &bmpPaw,
        &bmpPawMask, &bmpPawSaveLeft, &bmpPawSaveRight, &bmpGoFishSign, &bmpLeftEyeOpen,
        &bmpLeftEyeClosed, &bmpRightEyeOpen, &bmpRightEyeClosed, &bmpPuzzleBackground}) {
    bitmap->Delete();
  }
  for (TBitmap& save : bmpSlotSave) save.Delete();
  for (TBitmap& mouth : bmpMouth) mouth.Delete();
  for (int p = 1; p <= 2; ++p) {
    bmpPicture[p].Delete();
    for (int f = 1; f <= 3; ++f) bmpPictureMouth[p][f].Delete();
  }
  cursorCard.Destroy();
  cursorQuestion.Destroy();
  cursorStop.Destroy();

  platform::PlaySound(nullptr, 0);  // stop the clip before its memory goes
  // The set to free depends on the screen that is up: 0 for the puzzle, 1 for the card game, whose
  // set the first paint loads.
  FreeClips(puzzleMode ? 0 : 1);
  platform::WinHelp(*this, kHelpFile, HELP_QUIT, 2);
  KillTimer(kBlinkTimer);
  KillTimer(TCaptions::kNoticeTimer);
  platform::ClipCursor(std::nullopt);
}

// The generator yields 32 bits; dropping the lowest keeps the result within a non-negative int, so
// 4294967295 becomes 2147483647.
int TQuorbleWindow::Random() { return int(random() >> 1); }
