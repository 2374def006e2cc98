// Held messages are posted again, in their order, once the window system has been answered: the
// next round holds them again, and after the handler the message loop delivers them.
#include "platform/answer.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <utility>
#include <vector>

#include "platform/window_impl.h"

namespace platform {
namespace {

struct Held {
  int depth = 0;
  std::vector<std::pair<QPointer<QObject>, TMessage>> messages;
  // A round has run since the message loop last went to sleep.
  bool answered = false;
};
Held& TheHeld() {
  static Held held;
  return held;
}

// A round leaves the user input it met in the toolkit's queue for the message loop, and on X11
// that queue is taken only when the loop is woken by the X server. A click that came during a
// round (Zindy's blink answers the window system every 10 s) then waited for the next event from
// the server, and a child who clicked again, each time during a blink, waited for good. So the
// loop is woken once more after a round, before it goes to sleep.
void WakeAfterRounds() {
  static bool watching = false;
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (watching || !dispatcher) return;
  watching = true;
  QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [dispatcher] {
    if (!std::exchange(TheHeld().answered, false)) return;
    dispatcher->wakeUp();
  });
}

}  // namespace

bool HoldingMessages() { return TheHeld().depth > 0; }

void HoldMessage(WindowImpl& window, const TMessage& message) {
  TheHeld().messages.emplace_back(window.mailbox.get(), message);
}

void AnswerWindowSystem() {
  if (!QCoreApplication::instance()) return;
  WakeAfterRounds();
  Held& held = TheHeld();
  held.answered = true;
  ++held.depth;
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  --held.depth;
  if (held.depth > 0) return;
  auto messages = std::move(held.messages);
  held.messages.clear();
  for (auto& [mailbox, message] : messages) {
    if (!mailbox) continue;  // its window is gone
    ++PendingMessages();
    QCoreApplication::postEvent(mailbox, new MessageEvent(message),
                                message.message == WM_PAINT ? Qt::LowEventPriority
                                                            : Qt::NormalEventPriority);
  }
}

}  // namespace platform
