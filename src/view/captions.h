// Captions, for a child who cannot hear: while Zindy speaks, her words in the caption strip below
// the picture; while the game waits for a move, whose move it is and what she last asked for, or
// on the puzzle what to do now.
// Number words read as the numerals the cards show, and join the sentence they complete as they
// are said: "Do you have a card that makes", then "Do you have a card that makes 7?".
#pragma once

#include <string>
#include <string_view>

class TQuorbleWindow;

namespace view {
// The words of a clip of the bank as its recording says them; empty for a sound without words.
std::string_view ClipWords(int entry);
// The words of the greeting, which is played from its file, outside the bank.
std::string_view IntroWords();
}  // namespace view

class TCaptions {
 public:
  // Shown or not as the setting "captions" says (shown when it is missing).
  explicit TCaptions(TQuorbleWindow& window);
  TCaptions(const TCaptions&) = delete;
  TCaptions& operator=(const TCaptions&) = delete;

  // A clip of the bank starts playing.
  void Spoken(int entry);
  // Words played from a file of their own, or shown without a sound.
  void Spoken(std::string_view words);
  // Nothing is being said: the game waits for the child, on the table or the puzzle.
  void ShowWaiting();
  // Turns the captions on or off, for this run and the next ones.
  void Toggle();
  // A word about a setting just changed ("Sound off"), shown for a moment in place of the
  // waiting line; Zindy's next words replace it at once.
  void Notice(std::string text);
  // The window's timer that ends the moment.
  void EndNotice();
  static constexpr unsigned kNoticeTimer = 2;
  static constexpr unsigned kNoticeMs = 2500;

  // One line being said, built up clip by clip.
  class Line {
   public:
    void Add(int entry);
    const std::string& Text() const { return text_; }

   private:
    std::string text_;
    int last_ = -1;         // the entry said last
    bool open_ = false;     // the line waits for the number that completes it
  };

 private:
  void Show(const std::string& text);
  std::string PuzzleWaiting() const;

  TQuorbleWindow& w_;
  Line line_;
  std::string notice_;
};
