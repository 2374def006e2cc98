// The help engine: a help file's name stands for our HTML document help/<name>.html, shown in a
// text browser window of its own. Quitting closes that window, and so do Escape and Ctrl+W.
#include "platform/help.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QStyle>
#include <QUrl>
#include <algorithm>
#include <string>

#include "platform/system.h"
#include "platform/types.h"

namespace platform {
namespace {

constexpr int kViewerWidth = 640, kViewerHeight = 600, kMarginPx = 12;

// Escape and Ctrl+W close the viewer, as they close a desktop's other document windows.
class CloseKeys : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* target, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool close = (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) ||
                       (key->key() == Qt::Key_W && key->modifiers() == Qt::ControlModifier);
    if (close) static_cast<QWidget*>(target)->close();
    return close;
  }
};

// The one viewer; the user may close it, which deletes it.
QPointer<QTextBrowser>& Viewer() {
  static QPointer<QTextBrowser> viewer;
  return viewer;
}

// "tkw.hlp" -> "help/tkw.html": a directory in the name is ignored, as the engine looked the
// file up by itself.
std::string DocumentFor(std::string_view helpFile) {
  std::string name(helpFile);
  if (const auto slash = name.find_last_of("/\\"); slash != std::string::npos) {
    name.erase(0, slash + 1);
  }
  if (const auto dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
  return "help/" + name + ".html";
}

// The viewer at its size where the screen's work area (the screen less its panels) has room for
// it, smaller where it has not, and wholly inside that area. The window manager's frame counts:
// before it is known, a title bar of the style's height is allowed for.
void FitIntoWorkArea(QWidget& viewer) {
  const QScreen* screen = viewer.screen() ? viewer.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  QSize frame = viewer.frameGeometry().size() - viewer.size();
  if (frame.isEmpty()) frame = QSize(0, viewer.style()->pixelMetric(QStyle::PM_TitleBarHeight));
  const QSize size(std::min(kViewerWidth, area.width() - frame.width()),
                   std::min(kViewerHeight, area.height() - frame.height()));
  viewer.resize(size);
  const QPoint at = viewer.frameGeometry().topLeft();
  viewer.move(std::clamp(at.x(), area.left(), area.right() + 1 - size.width() - frame.width()),
              std::clamp(at.y(), area.top(), area.bottom() + 1 - size.height() - frame.height()));
}

QTextBrowser& OpenViewer() {
  QPointer<QTextBrowser>& viewer = Viewer();
  if (!viewer) {
    viewer = new QTextBrowser;
    viewer->setObjectName(QStringLiteral("helpViewer"));
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->setWindowTitle(QStringLiteral("Zindy's Quorble Help"));
    viewer->setOpenExternalLinks(false);
    viewer->setOpenLinks(true);
    viewer->document()->setDocumentMargin(kMarginPx);
    viewer->installEventFilter(new CloseKeys(viewer));
  }
  return *viewer;
}

}  // namespace

bool WinHelp(TFrameWindow&, std::string_view helpFile, unsigned command, unsigned long) {
  if (command == HELP_QUIT) {
    if (QTextBrowser* viewer = Viewer()) viewer->close();
    return true;
  }
  if (command != HELP_CONTENTS) return false;

  const std::string document = DocumentFor(helpFile);
  const std::string path = FindDataFile(document);
  QTextBrowser& viewer = OpenViewer();
  bool found = !path.empty();
  if (found) {
    const QFileInfo file(QString::fromStdString(path));
    viewer.setSearchPaths({file.absolutePath()});
    viewer.setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    found = !viewer.document()->isEmpty();
  }
  if (!found) {
    viewer.setSource(QUrl());
    viewer.setHtml(QStringLiteral("<h2>Zindy's Quorble Help</h2><p>The help document <b>%1</b> "
                                  "could not be found. It is installed with the game, in the "
                                  "folder <tt>share/zindys-quorble</tt>.</p>")
                       .arg(QString::fromStdString(document).toHtmlEscaped()));
  }
  viewer.verticalScrollBar()->setValue(0);  // the contents are at the top
  viewer.horizontalScrollBar()->setValue(0);
  FitIntoWorkArea(viewer);
  viewer.show();
  viewer.raise();
  viewer.activateWindow();
  return found;
}

}  // namespace platform
