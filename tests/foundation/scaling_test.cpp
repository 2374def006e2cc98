// On a scaled screen every device pixel of a game pixel maps back to that game pixel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <vector>

#include "platform/window.h"
#include "platform/window_impl.h"

namespace {

class Recorder : public TFrameWindow {
 public:
  Recorder() : TFrameWindow(nullptr, "scaling") {}
  bool Find(const TMessage& m) override {
    if (m.message == WM_LBUTTONDOWN) points.push_back(m.point);
    return true;
  }
  std::vector<TPoint> points;
};

TEST(Scaling, FractionalPositionsFallToTheGamePixelUnderThem) {
  Recorder window;
  ASSERT_TRUE(window.Create());
  QWidget* widget = window.Impl().widget;
  ASSERT_NE(widget, nullptr);
  // At a scale of 2 the device pixels of game pixel (139, 400) arrive as 139.0 and 139.5.
  for (QPointF at : {QPointF(139.0, 400.0), QPointF(139.5, 400.5), QPointF(139.99, 400.99)}) {
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
  }
  ASSERT_EQ(window.points.size(), 3u);
  for (const TPoint& p : window.points) EXPECT_EQ(p, (TPoint{139, 400}));
  window.Destroy();
}

}  // namespace
