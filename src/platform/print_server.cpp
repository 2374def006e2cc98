// The print server's questions on a worker thread, with a local event loop meanwhile.
#include "platform/print_server.h"

#include "platform/answer.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {
namespace {

struct Answer {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
};

}  // namespace

bool AskPrintServer(std::function<void()> question, int limitMs) {
  auto answer = std::make_shared<Answer>();
  // Detached: a thread caught in a wait of CUPS ends by itself once that wait runs out.
  std::thread([answer, question = std::move(question)] {
    question();
    const std::lock_guard lock(answer->mutex);
    answer->done = true;
    answer->finished.notify_one();
  }).detach();

  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
  std::unique_lock lock(answer->mutex);
  while (!answer->done && Clock::now() < deadline) {
    lock.unlock();
    // Painting and the window manager's pings; clicks, keys and the game's messages wait.
    AnswerWindowSystem();
    lock.lock();
    answer->finished.wait_for(lock, std::chrono::milliseconds(10), [&] { return answer->done; });
  }
  return answer->done;
}

}  // namespace platform
