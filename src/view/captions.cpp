// Captions: the words of every clip as it starts; between moves whose move it is, or on the
// puzzle what to do now; and for a moment the word about a setting just changed.
#include "view/captions.h"

#include <utility>

#include "app/quorble_window.h"
#include "game/turn_common.h"

namespace {

constexpr const char* kSetting = "captions";
constexpr int kNumberWords = 13;  // zero to twelve

bool IsNumberWord(int entry) { return entry >= clipZero && entry < clipZero + kNumberWords; }

// A sentence that ends without a mark waits for the number that completes it.
bool Open(std::string_view words) {
  const char end = words.empty() ? '.' : words.back();
  return end != '.' && end != '!' && end != '?';
}

}  // namespace

void TCaptions::Line::Add(int entry) {
  const std::string_view words = view::ClipWords(entry);
  if (words.empty()) return;
  if (IsNumberWord(entry)) {
    const std::string number = std::to_string(entry - clipZero);
    if (open_) {
      // "3 plus 4" stays open to nothing; a question or a statement gets its mark.
      text_ += " " + number;
      if (last_ != clipPlus) text_ += last_ == clipCardWith ? "?" : ".";
    } else {
      text_ = number;  // the first addend of a card read aloud
    }
    open_ = false;
  } else if (entry == clipPlus && IsNumberWord(last_)) {
    text_ += " ";
    text_ += words;
    open_ = true;
  } else {
    text_ = std::string(words);
    open_ = Open(words);
  }
  last_ = entry;
}

TCaptions::TCaptions(TQuorbleWindow& window) : w_(window) {
  w_.SetCaptionsShown(platform::ReadSetting(kSetting, 1) != 0);
}

void TCaptions::Spoken(int entry) {
  if (view::ClipWords(entry).empty()) return;  // a sound without words leaves the line as it is
  EndNotice();
  line_.Add(entry);
  Show(line_.Text());
}

void TCaptions::Spoken(std::string_view words) {
  EndNotice();
  line_ = Line{};
  Show(std::string(words));
}

void TCaptions::Notice(std::string text) {
  notice_ = std::move(text);
  w_.SetTimer(kNoticeTimer, kNoticeMs);
  Show(notice_);
}

void TCaptions::EndNotice() {
  if (notice_.empty()) return;
  notice_.clear();
  w_.KillTimer(kNoticeTimer);
}

// Without sound the child learns from the strip alone what the puzzle wants of him.
std::string TCaptions::PuzzleWaiting() const {
  if (w_.hintShown) return "This is the whole picture. Let go to see your pieces again.";
  if (w_.arrangedCount <= 1) return "Choose how many pieces: 4, 8, 16 or 32.";
  for (int k = 1; k <= w_.pieceCount; ++k) {
    if (w_.selected[k]) return "Now click the piece to swap it with.";
  }
  return "Click two pieces to swap them. Hold the hint to see the picture.";
}

void TCaptions::ShowWaiting() {
  line_ = Line{};
  if (!notice_.empty()) {
    Show(notice_);
    return;
  }
  if (!w_.tableShown) {
    Show("");
    return;
  }
  if (w_.puzzleMode) {
    Show(PuzzleWaiting());
    return;
  }
  // "Pick a card!" reads as one of his own: the strip says where the card is to come from.
  if (w_.cues.Shown() && w_.cues.MustDraw()) {
    Show("Your turn: pick a card from the pond");
    return;
  }
  std::string text = w_.playerTurn == 1 ? "Your turn" : "Zindy's turn";
  // What a click on Zindy would say again: what she asked for, or told the child to do.
  const game::RepeatableUtterance* said = game::FindRepeatable(w_.lastSpeech);
  if (said != nullptr && said->code != game::kSaidYourTurn && said->code != game::kSaidTurnNow) {
    Line line;
    line.Add(said->clip.clip);
    if (said->withNumber && w_.lastNumber >= 1 && w_.lastNumber <= kNumberWords) {
      line.Add(clipZero + w_.lastNumber - 1);
    }
    text += ". " + line.Text();
  }
  Show(text);
}

void TCaptions::Toggle() {
  const bool shown = !w_.CaptionsShown();
  w_.SetCaptionsShown(shown);
  platform::WriteSetting(kSetting, shown ? 1 : 0);
}

void TCaptions::Show(const std::string& text) {
  if (w_.CaptionText() != text) w_.SetCaptionText(text);
}
