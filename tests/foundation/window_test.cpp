// The main window's life: what the constructor sets up, the quit question, and the release of
// every resource when the user confirms it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QThreadPool>
#include <QTimer>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/quorble_window.h"
#include "platform/application.h"
#include "platform/system.h"
#include "platform/window_impl.h"
#include "platform/testing.h"

namespace {

using platform::test::Live;
using platform::test::ModalLog;

class MainWindow : public testing::Test {
 protected:
  void SetUp() override {
    platform::test::UseVirtualClock();
    platform::test::ClearModalLog();
    before = Live();
  }
  void TearDown() override { platform::test::ClearModalScript(); }
  void Answer(int answer) {
    platform::test::SetModalScript([answer](const auto& r) {
      return r.caption == "Quit" ? answer : IDOK;
    });
  }
  platform::test::LiveCounts before;
};

TEST_F(MainWindow, ConstructionLoadsEverythingAndDealsWithoutLoadingClips) {
  TQuorbleWindow w(nullptr, "Zindy's Quorble V2.0");
  EXPECT_EQ(w.Title(), "Zindy's Quorble V2.0");
  EXPECT_EQ(w.firstPaintPending, 1);
  EXPECT_EQ(w.tableShown, 0);
  EXPECT_EQ(w.Attr.w, 640);
  EXPECT_EQ(w.Attr.h, 480);
  EXPECT_EQ(w.slotPos[1], (TPoint{70, 185}));
  EXPECT_EQ(w.slotPos[14], (TPoint{490, 373}));
  EXPECT_EQ(w.pictureMouthRect[1].x, 357);
  EXPECT_EQ(w.pictureMouthRect[2].y, 262);
  EXPECT_STREQ(w.setupRecord.playerName, "Player");
  EXPECT_EQ(int(w.setupRecord.mathLevel[0]), 1);  // packed record: read by value
  EXPECT_EQ(int(w.setupRecord.playingLevel[0]), 1);
  EXPECT_EQ(int(w.helpChoice.order), 1);
  EXPECT_EQ(int(w.orderForm.titleOrdered[1]), 1);
  EXPECT_EQ(w.cardsDrawn, 14);
  EXPECT_EQ(Live().clips, before.clips);  // the first paint loads the game's clips
  EXPECT_EQ(Live().fonts, before.fonts + 1);
  ASSERT_TRUE(platform::CursorClip().has_value());
  EXPECT_EQ(platform::CursorClip()->left, 5);
  EXPECT_EQ(platform::CursorClip()->top, 5);
  Answer(IDYES);
  EXPECT_TRUE(w.CanClose());
}

TEST_F(MainWindow, NoToTheQuitQuestionChangesNothing) {
  TQuorbleWindow w(nullptr, "test");
  w.SetTimer(1, 10000);
  const auto loaded = Live();
  const int drawn = w.cardsDrawn;
  Answer(IDNO);
  EXPECT_FALSE(w.CanClose());
  ASSERT_EQ(ModalLog().size(), 1u);
  EXPECT_EQ(ModalLog()[0].text, "Do you want to quit?");
  EXPECT_EQ(ModalLog()[0].caption, "Quit");
  EXPECT_EQ(ModalLog()[0].type, MB_YESNO);
  EXPECT_EQ(Live(), loaded);
  EXPECT_EQ(w.cardsDrawn, drawn);
  EXPECT_TRUE(w.TimerRunning(1));
  EXPECT_TRUE(platform::CursorClip().has_value());
  Answer(IDYES);
  EXPECT_TRUE(w.CanClose());
}

TEST_F(MainWindow, YesReleasesEveryResourceAndFreesThePointer) {
  {
    TQuorbleWindow w(nullptr, "test");
    w.LoadClips(1);
    w.SetTimer(1, 10000);
    Answer(IDYES);
    EXPECT_TRUE(w.CanClose());
    EXPECT_EQ(Live(), before);
    EXPECT_FALSE(w.TimerRunning(1));
    EXPECT_FALSE(platform::CursorClip().has_value());
  }
  EXPECT_EQ(Live(), before);
}

// The closing messages are shown over the whole window: Zindy may still blink behind them, so
// nothing is released before the last one is closed.
TEST_F(MainWindow, TheClosingMessagesComeBeforeAnyRelease) {
  TQuorbleWindow w(nullptr, "test");
  w.LoadClips(1);
  w.SetTimer(1, 10000);
  const auto loaded = Live();
  std::vector<platform::test::LiveCounts> duringMessages;
  platform::test::SetModalScript([&](const platform::test::ModalRecord& r) {
    if (r.caption == "Quit") return IDYES;
    duringMessages.push_back(Live());
    return IDOK;
  });
  EXPECT_TRUE(w.CanClose());
  ASSERT_EQ(duringMessages.size(), 3u);
  for (const auto& live : duringMessages) {
    EXPECT_EQ(live.bitmaps, loaded.bitmaps);
    EXPECT_EQ(live.cursors, loaded.cursors);
    EXPECT_EQ(live.fonts, loaded.fonts);
    EXPECT_EQ(live.clips, loaded.clips);
  }
  EXPECT_EQ(Live(), before);
}

// Another program destroyed the window (a dock, a session tool): no question, no closing
// messages, and everything released as after a confirmed quit, on the table and on the puzzle.
TEST_F(MainWindow, DestroyedFromOutsideReleasesEverythingWithoutAsking) {
  for (const bool puzzle : {false, true}) {
    SCOPED_TRACE(puzzle ? "puzzle" : "table");
    platform::test::ClearModalLog();
    TQuorbleWindow w(nullptr, "test");
    w.LoadClips(puzzle ? 0 : 1);
    w.puzzleMode = puzzle ? 1 : 0;
    w.SetTimer(1, 10000);
    w.Dispatch(TMessage{WM_DESTROY, 0, {}});
    EXPECT_TRUE(ModalLog().empty());
    EXPECT_EQ(Live(), before);
    EXPECT_FALSE(w.TimerRunning(1));
    EXPECT_FALSE(platform::CursorClip().has_value());
  }
}

TEST_F(MainWindow, ActivationConfinesThePointerAndDeactivationFreesIt) {
  TQuorbleWindow w(nullptr, "test");
  w.Dispatch(TMessage{WM_ACTIVATE, WA_INACTIVE, {}});
  EXPECT_FALSE(platform::CursorClip().has_value());
  w.Dispatch(TMessage{WM_ACTIVATE, WA_ACTIVE, {}});
  ASSERT_TRUE(platform::CursorClip().has_value());
  TScreenDC screen;
  EXPECT_EQ(platform::CursorClip()->right, screen.GetDeviceCaps(HORZRES) - 5);
  EXPECT_EQ(platform::CursorClip()->bottom, screen.GetDeviceCaps(VERTRES) - 5);
  Answer(IDYES);
  w.CanClose();
}

// A frame window that records what reaches it.
class Recorder : public TFrameWindow {
 public:
  Recorder() : TFrameWindow(nullptr, "recorder") {}
  bool Find(const TMessage& m) override {
    got.push_back(m);
    return true;
  }
  void Paint(TDC&, bool, TRect&) override { got.push_back(TMessage{WM_PAINT, 0, {}}); }
  int Count(unsigned message) const {
    return int(std::count_if(got.begin(), got.end(),
                             [message](const TMessage& m) { return m.message == message; }));
  }
  std::vector<TMessage> got;
};

// Counts the paints the toolkit gives a widget.
class PaintCounter : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
  int paints = 0;
};

// Nothing the first frame does not show is loaded for it: the sound libraries wait for the first
// frame (the kept sound choice, set while the window is made, must not start them), the print
// server's library for the first job. In a process of its own, as the program starts.
TEST(Startup, MakingAndShowingTheWindowLoadsNeitherTheSoundNorThePrintLibraries) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        TQuorbleWindow w(nullptr, "Zindy's Quorble V2.0");
        w.Create();
        platform::test::SettleSound();
        int loaded = 0;
        for (const char* library : {"libSDL2-2.0.so.0", "libpulse.so.0", "libcups.so.2"}) {
          if (dlopen(library, RTLD_LAZY | RTLD_NOLOAD)) {
            std::fprintf(stderr, "%s is loaded\n", library);
            ++loaded;
          }
        }
        std::fflush(stderr);
        std::_Exit(loaded);
      },
      testing::ExitedWithCode(0), "");
}

// A wait in a handler, on the real clock: the toolkit repaints what was exposed and runs its own
// timers meanwhile, but the game's timer tick, paint and a posted key wait for the handler's end,
// and then come once each. Activation is not held: the window hears of it as the focus moves.
TEST(Wait, AnswersTheWindowSystemWhileTheGamesMessagesWait) {
  platform::test::UseRealClock();
  {
    Recorder w;
    ASSERT_TRUE(w.Create());
    platform::test::ProcessMessages();
    w.got.clear();
    PaintCounter counter;
    w.Impl().widget->installEventFilter(&counter);
    bool toolkitTimer = false, activated = false;
    QTimer::singleShot(5, [&] { toolkitTimer = true; });
    QTimer::singleShot(10, [&] {
      w.Impl().Activated(!w.Impl().active.value_or(false));
      activated = true;
    });
    w.Impl().widget->update();  // as when another window uncovers part of ours
    w.SetTimer(1, 20);
    w.Invalidate();
    platform::test::Post(w, TMessage{WM_CHAR, 'a', {}});
    // One long wait, in short waits until all of it has come, however slowly a busy machine
    // runs the test: the toolkit's timer, the activation, the repaint and the game's tick.
    const auto allCame = [&] {
      return toolkitTimer && activated && counter.paints > 0 && w.Impl().timers[1].tickPending;
    };
    const std::uint32_t deadline = platform::GetTickCount() + 60000;
    while (!allCame() && std::int32_t(platform::GetTickCount() - deadline) < 0) {
      platform::IdleUntil(platform::GetTickCount() + 50);
    }
    EXPECT_TRUE(toolkitTimer);
    EXPECT_GT(counter.paints, 0);
    ASSERT_EQ(w.got.size(), 1u);
    EXPECT_EQ(w.got[0].message, unsigned(WM_ACTIVATE));
    w.got.clear();
    w.SetTimer(1, 3600000);  // no further tick while the held ones are delivered, however slowly
    platform::test::ProcessMessages();
    EXPECT_EQ(w.Count(WM_TIMER), 1);
    EXPECT_EQ(w.Count(WM_PAINT), 1);
    EXPECT_EQ(w.Count(WM_CHAR), 1);
    w.Impl().widget->removeEventFilter(&counter);
  }
  platform::test::UseVirtualClock();
}

// Keys pressed during an action: the window's own keys act once it is over; of the others only
// the characters they type are kept, as before.
TEST(Flush, KeepsTheWindowsKeysForAfterTheAction) {
  platform::test::UseRealClock();
  struct Case {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    std::vector<TMessage> expected;
    bool fullScreen = false;
  } cases[] = {
      {"F2, the captions", Qt::Key_F2, Qt::NoModifier, {}, {{WM_KEYDOWN, VK_F2, {}}, {WM_KEYUP, VK_F2, {}}}},
      {"F11, full screen", Qt::Key_F11, Qt::NoModifier, {}, {}, true},
      {"M", Qt::Key_M, Qt::NoModifier, "m",
       {{WM_KEYDOWN, 'M', {}}, {WM_CHAR, 'm', {}}, {WM_KEYUP, 'M', {}}}},
      {"a letter of the key word", Qt::Key_A, Qt::NoModifier, "a", {{WM_CHAR, 'a', {}}, {WM_KEYUP, 'A', {}}}},
      {"an arrow of keyboard play", Qt::Key_Left, Qt::NoModifier, {}, {{WM_KEYUP, VK_LEFT, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::test::UseSettingsFile({});  // full screen is kept for the next window otherwise
    Recorder w;
    ASSERT_TRUE(w.Create());
    platform::test::ProcessMessages();
    w.got.clear();
    QWidget* widget = w.Impl().widget;
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QCoreApplication::postEvent(widget, new QKeyEvent(type, c.key, c.modifiers, c.text));
    }
    w.RemoveQueuedMouseMessages();
    platform::test::ProcessMessages();
    std::vector<std::pair<unsigned, std::uint32_t>> got, expected;
    for (const TMessage& m : w.got) got.emplace_back(m.message, m.param & KF_KEYMASK);
    for (const TMessage& m : c.expected) expected.emplace_back(m.message, m.param);
    if (c.key == Qt::Key_A || c.key == Qt::Key_Left) {
      // A release goes to the game at once, the characters after the flush.
      std::sort(got.begin(), got.end());
      std::sort(expected.begin(), expected.end());
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(w.IsFullScreen(), c.fullScreen);
  }
  platform::test::UseVirtualClock();
}

// Threads the toolkit keeps for work such as loading the help viewer's pictures: idle ones are not
// kept waiting for more.
int PooledThreads() {
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    if (name.rfind("Thread (pooled)", 0) == 0) ++count;
  }
  return count;
}

TEST(Application, TheToolkitsPooledThreadsEndWhenTheirWorkIsDone) {
  TApplication app("test");
  for (int i = 0; i < 4; ++i) {
    QThreadPool::globalInstance()->start(
        [] { std::this_thread::sleep_for(std::chrono::milliseconds(200)); });
  }
  for (int i = 0; i < 100 && PooledThreads() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));  // each names itself as it starts
  }
  EXPECT_GT(PooledThreads(), 0);
  QThreadPool::globalInstance()->waitForDone();
  for (int i = 0; i < 100 && PooledThreads() > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(PooledThreads(), 0);
}

}  // namespace
