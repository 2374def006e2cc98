/*
 * Lists what make-bitmaps has to produce: which drawing is rendered with which layers, and which
 * named rectangles are cut out of each rendering. build() walks the sheets in order and keeps the
 * first rendering of each source as the reference for later ones. A later sheet fails the build if
 * a pixel differs from that reference outside its own changes rectangle, so the full picture has
 * to come first. The blanks follow as plain black canvases.
 */
#include "catalogue.h"

namespace art {
namespace {

// Places in the table drawing that the game draws frames over, in window pixels.
const QRect kMouth(296, 76, 40, 28);
const QRect kLeftEye(273, 34, 32, 22);
// The closed-eyes sheet may change the union of both eyes, (273, 34) with 92 x 23 pixels, so the
// 24 columns between them are allowed to differ too.
const QRect kRightEye(329, 35, 36, 22);
const QRect kPond(268, 268, 90, 83);
const QRect kBookPile(10, 290, 70, 60);

// Mouth frames of the puzzle pictures, in picture pixels.
const QRect kSleeperFace(316, 97, 70, 81);
const QRect kFishHead(129, 215, 39, 36);

const QSize kTable(640, 453);
// QImage::copy pads what lies beyond the image instead of failing, so cuts have to fit:
// kSleeperFace ends at column 386 and row 178, inside 552 x 320.
const QSize kPicture(552, 320);
const QSize kCard(70, 80);
const QSize kCursor(32, 32);

}  // namespace

const std::vector<Sheet>& sheets() {
  // A sprite's cuts are taken by position, sprite then mask, and written whole whatever their
  // rectangles say. A later sheet of a source with empty changes could not differ at all.
  static const std::vector<Sheet> all = {
      {"table.svg", kTable, {"v-mouth-closed", "v-eyes-open"}, Kind::Picture, {},
       {{"BITMAP_1", QRect(QPoint(0, 0), kTable)},
        {"BITMAP_14", kMouth},
        {"BITMAP_21", kLeftEye},
        {"BITMAP_23", kRightEye}}},
      {"table.svg", kTable, {"v-mouth-half", "v-eyes-open"}, Kind::Picture, kMouth,
       {{"BITMAP_15", kMouth}}},
      {"table.svg", kTable, {"v-mouth-open", "v-eyes-open"}, Kind::Picture, kMouth,
       {{"BITMAP_16", kMouth}}},
      {"table.svg", kTable, {"v-mouth-closed", "v-eyes-closed"}, Kind::Picture,
       kLeftEye.united(kRightEye),
       {{"BITMAP_22", kLeftEye}, {"BITMAP_24", kRightEye}}},
      {"table.svg", kTable, {"v-mouth-closed", "v-eyes-open", "v-pond-single"}, Kind::Picture, kPond,
       {{"BITMAP_4", kPond}}},
      {"table.svg", kTable, {"v-mouth-closed", "v-eyes-open", "v-pond-stack"}, Kind::Picture, kPond,
       {{"BITMAP_6", kPond}}},
      {"table.svg", kTable, {"v-mouth-closed", "v-eyes-open", "v-books"}, Kind::Picture, kBookPile,
       {{"BITMAP_5", kBookPile}}},

      // A stacked card shows as the top rows of the card behind it.
      {"card-back.svg", kCard, {"v-felt"}, Kind::Picture, {},
       {{"BITMAP_2", QRect(QPoint(0, 0), kCard)}, {"BITMAP_10", QRect(0, 0, 70, 6)}}},
      {"card-face.svg", kCard, {"v-felt"}, Kind::Picture, {},
       {{"BITMAP_3", QRect(QPoint(0, 0), kCard)}, {"BITMAP_7", QRect(0, 0, 70, 6)}}},
      {"paw.svg", {26, 40}, {}, Kind::Sprite, {},
       {{"BITMAP_8", QRect(0, 0, 26, 40)}, {"BITMAP_9", QRect(0, 0, 26, 40)}}},
      {"flying-card.svg", {90, 75}, {}, Kind::Sprite, {},
       {{"BITMAP_13", QRect(0, 0, 90, 75)}, {"BITMAP_17", QRect(0, 0, 90, 75)}}},
      {"go-fish.svg", {60, 50}, {}, Kind::Picture, {}, {{"BITMAP_20", QRect(0, 0, 60, 50)}}},
      {"puzzle-screen.svg", {632, 453}, {}, Kind::Picture, {},
       {{"BITMAP_25", QRect(0, 0, 632, 453)}}},

      {"picture-sleeper.svg", kPicture, {"v-mouth-1"}, Kind::Picture, {},
       {{"BITMAP_30", QRect(QPoint(0, 0), kPicture)}, {"BITMAP_48", kSleeperFace}}},
      {"picture-sleeper.svg", kPicture, {"v-mouth-2"}, Kind::Picture, kSleeperFace,
       {{"BITMAP_49", kSleeperFace}}},
      {"picture-sleeper.svg", kPicture, {"v-mouth-3"}, Kind::Picture, kSleeperFace,
       {{"BITMAP_50", kSleeperFace}}},
      {"picture-angler.svg", kPicture, {"v-mouth-1"}, Kind::Picture, {},
       {{"BITMAP_32", QRect(QPoint(0, 0), kPicture)}, {"BITMAP_54", kFishHead}}},
      {"picture-angler.svg", kPicture, {"v-mouth-2"}, Kind::Picture, kFishHead,
       {{"BITMAP_55", kFishHead}}},
      {"picture-angler.svg", kPicture, {"v-mouth-3"}, Kind::Picture, kFishHead,
       {{"BITMAP_56", kFishHead}}},

      {"cursor-card.svg", kCursor, {}, Kind::Cursor, {}, {{"CURSOR_1", QRect({0, 0}, kCursor)}}},
      {"cursor-question.svg", kCursor, {}, Kind::Cursor, {}, {{"CURSOR_2", QRect({0, 0}, kCursor)}}},
      {"cursor-stop.svg", kCursor, {}, Kind::Cursor, {}, {{"CURSOR_3", QRect({0, 0}, kCursor)}}},
      {"../icons/zindys-quorble.svg", {32, 32}, {}, Kind::Icon, {}, {{"ICON_1", QRect(0, 0, 32, 32)}}},
  };
  return all;
}

const std::vector<Blank>& blanks() {
  // The first size holds a card and three more copies at 7 rows each, 80 + 21 = 101; the next two
  // match the paw and the flying card. Blanks are written last, so a name shared with a cut would
  // overwrite that picture.
  static const std::vector<Blank> all = {
      {"BITMAP_11", {70, 101}}, {"BITMAP_12", {26, 40}}, {"BITMAP_18", {90, 75}}, {"BITMAP_19", {70, 4}}};
  return all;
}

}  // namespace art
