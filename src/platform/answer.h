// Answering the window system inside a long handler: the window manager's pings, exposed parts of
// the window, the toolkit's own housekeeping. Nothing reaches the game meanwhile: its messages
// (timer ticks, paints, activation) wait until the handler is over, and user input stays in the
// window system's queue. Private to the platform layer.
#pragma once

#include "platform/types.h"

namespace platform {
class WindowImpl;

// Handles what the window system has queued, except user input, with the game's messages held.
void AnswerWindowSystem();

// Whether AnswerWindowSystem is running; a message for the game is then handed to HoldMessage.
bool HoldingMessages();
void HoldMessage(WindowImpl& window, const TMessage& message);

}  // namespace platform
