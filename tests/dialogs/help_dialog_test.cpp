// The help button's dialog: its remembered choice, its three actions, the close box; the help
// viewer and the keys that close it; the about box.
#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSettings>
#include <QTextBrowser>
#include <cstring>
#include <filesystem>

#include "dialog_fixture.h"

namespace {

// Looks through the application's top-level widgets and returns the first QTextBrowser that is
// visible, or null. A viewer that is hidden but not yet deleted therefore counts as closed.
QTextBrowser* Viewer() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* viewer = qobject_cast<QTextBrowser*>(w); viewer && viewer->isVisible()) return viewer;
  }
  return nullptr;
}

class HelpDialog : public DialogTest {
 protected:
  // Quitting the help uses window, so it comes before the base class's teardown. Flushing the
  // deferred deletions then destroys a widget still queued by deleteLater, which could otherwise
  // outlive this test and turn up in the next one.
  void TearDown() override {
    platform::WinHelp(*window, "tkw.hlp", HELP_QUIT, 2);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DialogTest::TearDown();
  }
  // Opens the help dialog, checks which choice it opens with, chooses `id` and confirms.
  void Choose(int id, int expectedOnOpening = 0) {
    // The script is set before RunHelpDialog, which needs its answer while the dialog is running.
    // An expectedOnOpening of 0 skips the check of the opening state.
    OnDialog(104, [=](TDialog& d) {
      if (expectedOnOpening) {
        EXPECT_TRUE(d.Checked(expectedOnOpening));
      }
      d.Click(id);
      return IDOK;
    });
    window->RunHelpDialog();
  }
};

TEST_F(HelpDialog, RemembersTheLastChoice) {
  OnDialog(102, [](TDialog&) { return IDCANCEL; });  // the order form, left at once
  // A fresh window opens the dialog with 101 checked. In each later call the second argument is
  // the button chosen by the call before, and the last repeats 103 to show that choosing the
  // checked button again keeps it.
  Choose(101, 101);
  Choose(102, 101);
  Choose(103, 102);
  Choose(103, 103);
  EXPECT_EQ((std::vector<int>{window->helpChoice.order, window->helpChoice.help,
                              window->helpChoice.about}),
            (std::vector<int>{0, 0, 1}));
}

TEST_F(HelpDialog, EachChoiceRunsItsActionOnly) {
  // The modal log covers dialogs and message boxes but not the help viewer, so the viewer has its
  // own column. With 102 the log ends at the help dialog itself and the viewer is the visible
  // result.
  struct Case {
    int button;
    std::vector<std::string> shown;
    bool viewer;
  } cases[] = {
      {101, {"dialog:104", "dialog:102", "box:Error"}, false},  // order form, left with Escape
      {102, {"dialog:104"}, true},
      {103, {"dialog:104", "box:About"}, false},
  };
  OnDialog(102, [](TDialog&) { return IDCANCEL; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    platform::test::ClearModalLog();
    Choose(c.button);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(Viewer() != nullptr, c.viewer);
    // Closes what 102 opened, as the round for 103 expects no viewer.
    platform::WinHelp(*window, "tkw.hlp", HELP_QUIT, 2);
  }
}

// Each button is clicked before the dialog is cancelled, so a choice taken over too early would
// show up as an order form, a viewer or an about box.
TEST_F(HelpDialog, TheCloseBoxIsReportedAndRunsNothing) {
  for (int chosen : {101, 102, 103}) {
    platform::test::ClearModalLog();
    OnDialog(104, [=](TDialog& d) {
      d.Click(chosen);
      return IDCANCEL;
    });
    window->RunHelpDialog();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"dialog:104", "box:ERROR"}));
    EXPECT_EQ(Boxes()[0].text, "Error running Help Dialog");
    EXPECT_EQ(Viewer(), nullptr);
    // One window serves all three rounds, so order still being 1 after clicks on 102 and 103 shows
    // that a cancelled dialog leaves the stored choice alone.
    EXPECT_EQ(int(window->helpChoice.order), 1) << "the choice is not taken";
  }
}

TEST_F(HelpDialog, HelpOpensTheViewerAtItsContentsAndQuitClosesIt) {
  Choose(102);
  QTextBrowser* viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->windowTitle(), "Zindy's Quorble Help");
  EXPECT_TRUE(viewer->source().toLocalFile().endsWith("help/tkw.html"));
  EXPECT_TRUE(viewer->toPlainText().contains("Contents"));
  EXPECT_TRUE(viewer->toPlainText().contains("What is the game?"));
  // The relative name is resolved against the viewer's source, so this fails if the document was
  // loaded without its own location.
  const QVariant picture = viewer->loadResource(QTextDocument::ImageResource, QUrl("table.png"));
  EXPECT_FALSE(picture.toByteArray().isEmpty()) << "the pictures beside the document are found";
  EXPECT_GE(viewer->width(), 500);
  EXPECT_GE(viewer->height(), 400);

  // Read further down, then ask for help again: back at the contents, still one viewer.
  viewer->scrollToAnchor("grownups");
  // Moves the view to the very end, so that the value 0 checked below has to come from
  // ShowHelpFile.
  viewer->verticalScrollBar()->setValue(viewer->verticalScrollBar()->maximum());
  window->ShowHelpFile();
  // The same pointer means the open viewer was reused and not replaced by a second one.
  EXPECT_EQ(Viewer(), viewer);
  EXPECT_EQ(viewer->verticalScrollBar()->value(), 0);

  // Quitting the program lets go of the help file.
  boxAnswer = IDYES;
  // The window still exists at the next check, so CanClose itself must have closed the viewer, not
  // the window's destruction.
  EXPECT_TRUE(window->CanClose());
  EXPECT_EQ(Viewer(), nullptr);
}

TEST_F(HelpDialog, EscapeAndControlWCloseTheViewerAndOtherKeysDoNot) {
  struct Case {
    const char* what;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool closes;
  } cases[] = {
      {"Escape", Qt::Key_Escape, Qt::NoModifier, true},
      {"Ctrl+W", Qt::Key_W, Qt::ControlModifier, true},
      {"W alone", Qt::Key_W, Qt::NoModifier, false},
      {"Shift+Escape", Qt::Key_Escape, Qt::ShiftModifier, false},
      {"Page Down", Qt::Key_PageDown, Qt::NoModifier, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // After a key that closes, this opens a viewer again; after one that does not, it goes on with
    // the one still open.
    window->ShowHelpFile();
    QTextBrowser* viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack.
    QApplication::sendEvent(viewer, &press);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Viewer() == nullptr, c.closes);
  }
  window->ShowHelpFile();
  EXPECT_NE(Viewer(), nullptr) << "a closed viewer opens again";
}

// The help tells a parent where the settings are kept: the very file the game keeps them in.
TEST_F(HelpDialog, TheDocumentNamesTheFileTheSettingsAreKeptIn) {
  window->ShowHelpFile();
  QTextBrowser* viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  const QString text = viewer->toPlainText();
  const QString file = QSettings(QSettings::IniFormat, QSettings::UserScope,
                                 QStringLiteral("zindys-quorble"), QStringLiteral("zindys-quorble"))
                           .fileName();
  // The usual location is required unless XDG_CONFIG_HOME moves the settings elsewhere. The help
  // text is fixed and names the usual location in either case.
  ASSERT_TRUE(file.endsWith("/.config/zindys-quorble/zindys-quorble.ini") ||
              qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
      << file.toStdString();
  EXPECT_TRUE(text.contains("~/.config/zindys-quorble/zindys-quorble.ini"));
  // The space after M keeps the check from being met by a word that merely begins with that
  // letter.
  for (const char* key : {"F2", "M ", "F11", "Shift+F10", "Escape"}) {
    EXPECT_TRUE(text.contains(QString::fromLatin1(key))) << key;
  }
}

TEST_F(HelpDialog, AMissingHelpDocumentIsReportedInTheViewer) {
  const auto empty = std::filesystem::temp_directory_path() / "zq-no-help";
  std::filesystem::create_directories(empty);
  platform::test::SetDataDirs({empty.string()});
  // The call returns false and still leaves a viewer open, which carries the message.
  EXPECT_FALSE(platform::WinHelp(*window, "tkw.hlp", HELP_CONTENTS, 3));
  QTextBrowser* viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->toPlainText().contains("The help document help/tkw.html could not be found"))
      << viewer->toPlainText().toStdString();
}

TEST_F(HelpDialog, TheAboutBoxLeavesItsTextAsItFoundIt) {
  std::uint8_t stored[43];
  std::memcpy(stored, window->aboutText, sizeof stored);
  // Repeating the call catches a text that is unscrambled in place and not restored, which would
  // come out wrong the second time.
  for (int time = 0; time < 3; ++time) {
    platform::test::ClearModalLog();
    window->ShowAbout();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "About");
    EXPECT_EQ(Boxes()[0].type, MB_OK);
    EXPECT_EQ(Boxes()[0].text, "Zindy's Quorble V2.0, made with purrs! :-)");
    EXPECT_EQ(std::memcmp(window->aboutText, stored, sizeof stored), 0);
  }
  // The length is given explicitly so that a zero byte among the scrambled ones does not cut the
  // search short.
  const std::string bytes(reinterpret_cast<const char*>(window->aboutText), 43);
  EXPECT_EQ(bytes.find("Zindy"), std::string::npos) << "kept scrambled";
}

}  // namespace
