// The main window, owner of everything: resources, the card game, the puzzle, speech and the
// dialogs' records. Its member functions live in the folder of the subsystem they belong to.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>

#include "app/keyboard_focus.h"
#include "dialogs/records.h"
#include "game/answer_log.h"
#include "platform/owl.h"
#include "view/captions.h"
#include "view/cues.h"
#include "view/sound_switch.h"

class TPrintDC;

// One entry of the value table.
struct ValueEntry {
  std::int32_t value = 0;
  std::int32_t inUse = 0;
};

// One of the seven kinds of card of a game: an addition fact.
struct CardKind {
  std::int32_t addendA = 0;
  std::int32_t addendB = 0;
  std::int32_t valueIndex = 0;
  std::int32_t copyUsed[5] = {};  // 1..4: copy c has left the pond
};

// One slot of a hand.
struct HandSlot {
  std::int32_t kind = 0;  // 1..7, 0 = empty
  std::int32_t count = 0;
};

// A rectangle given by its corner and size.
struct TBox {
  int x = 0, y = 0, w = 0, h = 0;
};

// The entries of the clip bank, in the order of its table.
enum Clip : int {
  clipIWon = 0,
  clipYouWon,
  clipThats,
  clipComeOn,
  clipCardWith,
  clipPickCard,
  clipHmm,
  clipUBookOf,
  clipBookOf,
  clipTurnNow,
  clipYourTurn,
  clipIPick,
  clipYouGo,
  clipGoFish,
  clipGimme,
  clipOops,
  clipZero,  // 16..28: the number words zero to twelve
  clipPlus = 29,
  clipHaveFun = 30,
  clipClick = 31,
  clipBackGame = 32,
  clipCount = 33
};

// Which hand a book check or a book flight is about.
enum class Side { Player, Zindy };

class TQuorbleWindow : public TFrameWindow {
 public:
  TQuorbleWindow(TFrameWindow* parent, const char* title);
  ~TQuorbleWindow() override;

  // ---- framework hooks (app/)
  bool Find(const TMessage& message) override;
  bool CanClose() override;
  const char* GetClassName() override;
  void GetWindowClass(TWindowClass& windowClass) override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  void SetupWindow() override;

  // ---- message handlers (app/input.cpp, app/hidden_message.cpp)
  void EvLButtonDown(unsigned modKeys, const TPoint& point);
  void EvRButtonDown(unsigned modKeys, const TPoint& point);
  // A finger held on the picture: a card of his row is read, anywhere else it is a click.
  void EvLongPress(const TPoint& point);
  void EvLButtonUp(unsigned modKeys, const TPoint& point);
  void EvMouseMove(unsigned modKeys, const TPoint& point);
  void EvChar(unsigned key, unsigned repeatCount, unsigned flags);
  void EvKeyDown(unsigned key, unsigned flags);  // a virtual-key code; KF_SHIFT, KF_REPEAT
  void EvKeyUp(unsigned key);
  void EvTimer(unsigned timerId);
  void EvCommand(unsigned command);  // CM_SOUND, CM_VOLUME + percent, CM_CUES: the window's menu
  void EvActivate(unsigned active, bool minimized, TFrameWindow* other);
  void EvDestroy();

  // ---- shell (app/)
  TFont CreateTableFont();
  void ReleaseResources();  // every resource and the clip set, as the window closes
  void FlushMouseMessages();
  void RunHelpDialog();
  void SayCard(int slot);
  void BlinkEyes();
  void PaintWindow();
  void RunSetupDialog();

  // ---- game state, deck and deal (game/deal.cpp)
  void BuildValueTable();
  void NewGame();
  void DrawToPlayer(bool animate);
  void DrawToZindy(bool animate);
  void UseCopy(int kind);
  void RemovePlayerSlot(int slot);
  void RemoveZindySlot(int slot);

  // ---- the player's turn (game/player_turn.cpp)
  void PlayerCardClicked(int slot);
  void PondClicked();
  void TakeFromZindy(int kind, int count);
  void FlyZindyToPlayer(int kind);

  // ---- Zindy's turn (game/zindy_turn.cpp)
  void ZindyAsks();
  void AnswerByCard(int slot);
  void AnswerByPond();
  void GiveToZindy(int kind, int count);
  void FlyPlayerToZindy(int kind);
  void ZindyClicked();
  void TurnSpeech();

  // ---- books and the end of a game (game/books.cpp)
  void CheckBooks(Side side);
  void FlyBook(Side side, int slot);
  void CheckGameEnd();

  // ---- clip bank (view/clip_bank.cpp)
  void LoadClips(int gameSet);
  void FreeClips(int gameSet);
  void PlayClip(int entry);
  void SpeakNumber(int k);
  static int SpeakingMs(int entry);

  // ---- speech and the mouth (view/speech.cpp)
  void Speak(int entry);
  // One speech step: clip, speaking time, then a pause (none when 0).
  void Say(int entry, int speakingMs, int pauseMs = 0);
  // The number word k - 1 (a kind's valueIndex, or an addend + 1), 450 ms, then a pause.
  void SayNumber(int k, int pauseMs = 0);
  void AnimateMouth();
  void Wait(int ms);

  // ---- table drawing and card flights (view/table.cpp, view/flight.cpp)
  void DrawPond();
  void DrawGoFishSign();
  void DrawBookPiles();
  void DrawNames();
  void DrawZindyHand();
  void DrawPlayerHand();
  void AnimateCardFlight(int toPlayer, int slot);
  // The twelve frames of every card flight, from (x, y) towards (targetX, targetY) by (dx, dy)
  // per frame; `afterFirstFrame` runs once the first frame has been shown and removed.
  void FlightFrames(int x, int y, int targetX, int targetY, int dx, int dy,
                    const std::function<void()>& afterFirstFrame = {});
  // Puts the background back over a whole slot area (entry 1..14 of slotPos).
  void RestoreSlotArea(int entry);

  // ---- the reward puzzle (puzzle/)
  void DrawPuzzleBackground();
  void SetPieceCount(int count);
  void CutPicture();
  void ShufflePieces();
  void DrawPieces();
  void DrawPieceFrame(int x, int y, int w, int h, bool isSelected);
  void ShowHint();
  void ChangePicture(bool next);
  void PuzzleClick(int x, int y);
  void AnimatePictureMouth();
  void BackToGame();
  void ShowPuzzleHelp();
  void ConfirmBackToZindy();

  // ---- help, about, order form, closing messages (dialogs/)
  // Stores aboutText and keyWord, lowered by their offset (called once by the constructor).
  void StoreSecrets();
  void ShowHelpFile();
  void ShowAbout();
  void RunOrderForm();
  void PrintOrderForm();
  int StartPrinter();
  void PrintOrderPage();
  void EndPrinter();
  TFont CreatePrintFont(int width, int height, bool underlined);
  void ShowClosingMessages();

  // ---- random numbers: non-negative, 0 .. 2^31 - 1
  int Random();
  void Seed(std::uint32_t seed) { random.seed(seed); }

  // =========================================================================== state
  // Resources (loaded by the constructor, released by CanClose).
  TCursor cursorCard, cursorQuestion, cursorStop;
  TBitmap bmpTable, bmpCardBack, bmpCardFace;
  TBitmap bmpSlotSave[16];
  TBitmap bmpPondLast, bmpBookPile, bmpPond, bmpFaceEdge, bmpBackEdge;
  TBitmap bmpPaw, bmpPawMask, bmpPawSaveLeft, bmpPawSaveRight;
  TBitmap bmpMouth[3];
  TBitmap bmpFlyCard, bmpFlyCardMask, bmpFlySave, bmpEdgeSave, bmpGoFishSign;
  TBitmap bmpLeftEyeOpen, bmpLeftEyeClosed, bmpRightEyeOpen, bmpRightEyeClosed;
  TBitmap bmpPuzzleBackground;
  TBitmap bmpPicture[3];          // 1..2
  TBitmap bmpPictureMouth[3][4];  // [1..2][1..3]
  TFont tableFont;

  // Painting and the opening.
  std::int32_t firstPaintPending = 1;
  std::int32_t tableShown = 0;
  bool cameUpWithTable = false;  // the window was shown with the table already on it

  // Hand slot positions: 1..7 Zindy's row, 8..14 the player's.
  TPoint slotPos[15];

  // Hidden message and about text, stored lowered by a fixed offset.
  std::uint8_t aboutText[43] = {};
  std::uint8_t keyWord[6] = {};
  char typedKeys[6] = {};
  std::int32_t typedCount = 0;

  // Dialog records.
  TSetupRecord setupRecord{};
  THelpChoice helpChoice{};
  TOrderForm orderForm{};
  std::unique_ptr<TPrintDC> printerDC;

  // The card game.
  ValueEntry valueTable[41];
  CardKind cardKinds[8];
  HandSlot zindyHand[8];
  HandSlot playerHand[8];
  std::int32_t maxValueIndex = 13;
  std::int32_t zindySlotsUsed = 0;
  std::int32_t playerSlotsUsed = 0;
  std::int32_t cardsDrawn = 0;
  std::int32_t playerTurn = 0;
  std::int32_t playerAsked = 0;
  std::int32_t playerMustDraw = 0;
  std::int32_t playerAskedKind = 0;
  std::int32_t zindyAskedKind = 0;
  std::int32_t zindyAskedSlot = 0;
  std::int32_t playerLastDraw = 0;
  std::int32_t zindyLastDraw = 0;
  std::int32_t playerBooks = 0;
  std::int32_t zindyBooks = 0;
  std::int32_t playerPileShown = 0;
  std::int32_t zindyPileShown = 0;
  std::int32_t lastSpeech = 0;
  std::int32_t lastNumber = 0;
  std::int32_t gameInProgress = 0;
  std::int32_t pendingBookCheck = 0;

  // Clip bank: one image per entry while its set is loaded.
  platform::TClipImage clipData[clipCount];

  // Speech timing.
  std::uint32_t speechStartTick = 0;
  std::uint32_t speechEndTick = 0;

  // The reward puzzle.
  std::uint8_t puzzleMode = 0;
  std::uint8_t hintShown = 0;
  std::int32_t pictureCount = 2;
  std::int32_t picture = 1;
  std::int32_t arrowPicture = 0;
  std::int32_t boardLeft = 41, boardTop = 47, boardWidth = 552, boardHeight = 320;
  std::int32_t pieceCount = 1;
  std::int32_t arrangedCount = 0;
  std::int32_t pieceRows = 1, pieceColumns = 1;
  std::int32_t pieceWidth = 552, pieceHeight = 320;
  TPoint pieceSource[33];
  TPoint boardSlot[33];
  std::int32_t arrangement[33] = {};
  std::uint8_t slotTaken[33] = {};
  std::uint8_t pieceTaken[33] = {};
  std::uint8_t selected[33] = {};
  std::int32_t placedCount = 0;
  TBox pictureMouthRect[3];

  // Ways in besides the mouse and the ears, and the sound switch (app/keyboard_focus.cpp,
  // view/captions.cpp, view/sound_switch.cpp).
  TKeyboardFocus keyboard{*this};
  TCaptions captions{*this};
  TCues cues{*this};
  TSoundSwitch sound{*this};

  // What the child answers, kept for the grown-ups (game/answer_log.cpp).
  TAnswerLog answers{*this};

 private:
  std::mt19937 random;
};
