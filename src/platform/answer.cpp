// Held messages are posted again, in their order, once the window system has been answered: the
// next round holds them again, and after the handler the message loop delivers them.
#include "platform/answer.h"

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
};
Held& TheHeld() {
  static Held held;
  return held;
}

}  // namespace

bool HoldingMessages() { return TheHeld().depth > 0; }

void HoldMessage(WindowImpl& window, const TMessage& message) {
  TheHeld().messages.emplace_back(window.mailbox.get(), message);
}

void AnswerWindowSystem() {
  if (!QCoreApplication::instance()) return;
  Held& held = TheHeld();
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
