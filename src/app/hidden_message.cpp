// The hidden message: the key word typed on the main window shows the first part of the about
// text, once per run.
#include <cstring>
#include <string>

#include "app/quorble_window.h"
#include "dialogs/secret_text.h"

namespace {
constexpr std::size_t kMessageLength = 38;
}

void TQuorbleWindow::EvChar(unsigned key, unsigned, unsigned) {
  // Positions 0 to 3 keep the first four keys; from the sixth key on, only position 4 changes,
  // so the word can only be completed by a correct beginning.
  typedKeys[typedCount] = char(key & 0xFF);
  if (++typedCount > 5) typedCount = 4;
  typedKeys[typedCount] = 0;

  secret::Raise(keyWord, sizeof keyWord);
  if (std::strcmp(typedKeys, reinterpret_cast<const char*>(keyWord)) == 0) {
    secret::Raise(aboutText, kMessageLength);
    const char* plain = reinterpret_cast<const char*>(aboutText);
    const std::string message(plain, strnlen(plain, kMessageLength));
    MessageBox(message, "", MB_OK);
    secret::Lower(aboutText, kMessageLength);
    // Spaces never match the word again: the message is shown once.
    std::memcpy(typedKeys, "     ", sizeof typedKeys);
  }
  secret::Lower(keyWord, sizeof keyWord);
}
