// The grown-ups' view, drawn with QPainter: the grid of facts, the plot of the last weeks, and
// the few buttons around them. Sizes are given at the picture's scale 1 and grow with the
// window's scale, as the dialogs do.
#include "platform/learned_view.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/system.h"
#include "platform/testing.h"
#include "platform/window_impl.h"

namespace platform {
namespace {

// Shows a modal dialog with what the learning store holds about one child: a coloured grid of
// addition facts, a day-by-day plot, and buttons to export or forget the records. ShowLearnedView
// flushes the store, settles a zoom and builds the dialog on its stack. The dialog lists the
// children, and Load puts the chosen child's figures into a single ChildFigures that both painted
// widgets hold by reference, then asks them to repaint. The functions in the test namespace reach
// the dialog through openView, which is set just while the dialog is up.
constexpr QRgb kInk = 0x2B2B33;
constexpr QRgb kSoftInk = 0x6B6B78;
constexpr QRgb kPaper = 0xFBF8F2;
constexpr QRgb kRule = 0xDDD6CA;
constexpr QRgb kTimeLine = 0x3D6FB6;
constexpr QRgb kFewAnswers = 0xC9C9C9;
constexpr QRgb kNoAnswers = 0xEEEBE6;
// One point of the colour ramp: `at` is the rate from 0 to 1, and r, g, b are the colour there.
struct Stop {
  double at;
  int r, g, b;
};
// RateColour needs these in rising order, from 0 to 1 and with no two equal, since it divides by
// the distance between neighbours. Both legends paint their gradients from the same stops, so they
// follow a change here.
constexpr Stop kRamp[] = {{0, 0xE0, 0x6C, 0x5F}, {0.5, 0xF1, 0xC2, 0x4F}, {1, 0x55, 0xB0, 0x6E}};

// Measures at scale 1.
constexpr int kMargin = 14;
constexpr int kCell = 38;
constexpr int kHeader = 22;
// Height kept free under both the grid and the plot for their legends; the two widgets use the
// same sum for their heights, so they line up.
constexpr int kLegend = 54;
// The longest the game waits for the records to be written before the view shows them (a locked
// database is told of on standard error, and shown as it was).
constexpr int kMostWaitMs = 1500;

// QColor ignores the alpha byte of a QRgb here, so the 0xRRGGBB constants come out opaque.
QColor Colour(std::uint32_t rgb) { return QColor(QRgb(rgb)); }

// From red through amber to green as `rate` goes from 0 to 1.
std::uint32_t RateColour(double rate) {
  // The clamp keeps the search below and the mixing within the ramp's two ends.
  rate = std::clamp(rate, 0.0, 1.0);
  std::size_t i = 1;
  while (i + 1 < std::size(kRamp) && rate > kRamp[i].at) ++i;
  // Mixes the two stops around the rate. For 0.75 the loop stops at i = 2, so lo is the stop at
  // 0.5, hi the one at 1, and t = 0.5: red 241 to 85 gives 163, green 194 to 176 gives 185, blue
  // 79 to 110 gives 95, together 0xA3B95F. A rate of exactly 0.5 stays at i = 1 with t = 1, which
  // is the middle stop itself.
  const Stop& lo = kRamp[i - 1];
  const Stop& hi = kRamp[i];
  const double t = (rate - lo.at) / (hi.at - lo.at);
  auto mix = [t](int from, int to) { return std::uint32_t(std::lround(from + (to - from) * t)); };
  return mix(lo.r, hi.r) << 16 | mix(lo.g, hi.g) << 8 | mix(lo.b, hi.b);
}

// One decimal below ten seconds and none from there on: 4300 gives "4.3 s", 12400 gives "12 s".
QString Seconds(int ms) { return QString::number(ms / 1000.0, 'f', ms < 10000 ? 1 : 0) + " s"; }

// For display: a child without a name is kept under the empty string, so calls to the store must
// pass the raw name and not this text.
QString Name(const std::string& child) {
  return child.empty() ? QStringLiteral("(no name)") : QString::fromStdString(child);
}

// Sized in pixels rather than points, so that text grows with the zoom like the shapes around it.
// The floor of 1 is there because Qt refuses a pixel size of zero or less.
QFont Font(double zoom, double pixels, bool bold = false) {
  QFont font = QApplication::font();
  font.setPixelSize(std::max(1, int(std::lround(pixels * zoom))));
  font.setBold(bold);
  return font;
}

// ----------------------------------------------------------------------------------- fact grid

class FactGrid : public QWidget {
 public:
  // Keeps a reference to the caller's figures, not a copy: the caller must outlive the painting,
  // and must call update() after changing them.
  FactGrid(QWidget* parent, const ChildFigures& figures, double zoom)
      : QWidget(parent), figures_(figures), z_(zoom) {
    setFixedSize(Px(kHeader + kAddends * kCell), Px(kHeader + kAddends * kCell + kLegend));
    setMouseTracking(true);
  }

  // The square of a + b, with a as the row and b as the column. Painting, tooltips and CellCentre
  // all use it, so they agree on where a fact lies. Each edge is rounded from its own scale-1
  // position, so rounding errors do not add up: at zoom 1.25 the first columns start at 28, 75 and
  // 123. The 2 pixels taken off leave the gap between squares.
  QRect Cell(int a, int b) const {
    return QRect(Px(kHeader + b * kCell), Px(kHeader + a * kCell), Px(kCell) - 2, Px(kCell) - 2);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Colour(kSoftInk));
    p.setFont(Font(z_, 11, true));
    p.drawText(QRect(0, 0, Px(kHeader), Px(kHeader)), Qt::AlignCenter, QStringLiteral("+"));
    for (int i = 0; i < kAddends; ++i) {
      p.drawText(QRect(Px(kHeader + i * kCell), 0, Px(kCell), Px(kHeader)), Qt::AlignCenter,
                 QString::number(i));
      p.drawText(QRect(0, Px(kHeader + i * kCell), Px(kHeader), Px(kCell)), Qt::AlignCenter,
                 QString::number(i));
    }
    for (int a = 0; a < kAddends; ++a) {
      for (int b = 0; b < kAddends; ++b) DrawCell(p, a, b);
    }
    DrawLegend(p);
  }

  // Qt sends a ToolTip event when the pointer rests on the widget; the text is made then from the
  // current figures, so nothing needs refreshing when another child is chosen.
  bool event(QEvent* e) override {
    if (e->type() != QEvent::ToolTip) return QWidget::event(e);
    const QPoint at = static_cast<QHelpEvent*>(e)->pos();
    for (int a = 0; a < kAddends; ++a) {
      for (int b = 0; b < kAddends; ++b) {
        if (!Cell(a, b).contains(at)) continue;
        const FactFigures& f = figures_.facts[a][b];
        QString text = QStringLiteral("%1 + %2 = %3: ").arg(a).arg(b).arg(a + b);
        // The test for zero answers also guards the division in the other branch. The percentage
        // is cut, not rounded: 2 right of 3 shows 66%.
        text += f.answers == 0 ? QStringLiteral("not asked yet")
                               : QStringLiteral("%1 first answers, %2 right (%3%)")
                                     .arg(f.answers)
                                     .arg(f.right)
                                     .arg(100 * f.right / f.answers);
        // A negative median means there is none, and the time is then left out.
        if (f.medianMs >= 0) text += QStringLiteral("; half of them within ") + Seconds(f.medianMs);
        QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), text, this);
        return true;
      }
    }
    // In the gaps, the headers or the legend there is no fact, so a tip still showing from a
    // square is taken down.
    QToolTip::hideText();
    return true;
  }

 private:
  // From a measure at scale 1 to whole pixels of the widget.
  int Px(double v) const { return int(std::lround(v * z_)); }

  void DrawCell(QPainter& p, int a, int b) {
    const FactFigures& f = figures_.facts[a][b];
    const QRect cell = Cell(a, b);
    p.setPen(Qt::NoPen);
    p.setBrush(Colour(FactColour(f)));
    p.drawRoundedRect(cell, Px(5), Px(5));
    // From this many answers on the time is shown, in bold; below it the square shows how many
    // answers there are. FactColour turns from grey to the ramp at the same threshold.
    const bool shown = f.answers >= kFactsShownWithFewer;
    p.setPen(Colour(f.answers == 0 ? 0xA8A39A : kInk));
    p.setFont(Font(z_, 10.5));
    const QRect top = cell.adjusted(0, Px(3), 0, -cell.height() / 2);
    p.drawText(top, Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("%1+%2").arg(a).arg(b));
    // A fact not yet asked shows its sum alone, without a second line.
    if (f.answers == 0) return;
    const QRect bottom = cell.adjusted(0, cell.height() / 2, 0, -Px(3));
    p.setFont(Font(z_, 10.5, shown));
    // A fact with enough answers but no median falls back to the count too, such as "7×".
    p.drawText(
        bottom, Qt::AlignHCenter | Qt::AlignTop,
        shown && f.medianMs >= 0 ? Seconds(f.medianMs) : QStringLiteral("%1\u00D7").arg(f.answers));
  }

  void DrawLegend(QPainter& p) {
    const int left = Px(kHeader);
    const int width = Px(kAddends * kCell) - 2;
    // The legend has two columns: the ramp takes the left 45% of the grid's width, and the second
    // column starts at 49%, which leaves a small gap.
    const int rampWidth = width * 45 / 100, second = left + width * 49 / 100;
    const int bar = Px(9), line = Px(15);
    const int top = Px(kHeader + kAddends * kCell + 8);
    // Gradient coordinates are those of the widget, not of the bar, so they have to start at
    // `left` as the bar does.
    QLinearGradient ramp(left, 0, left + rampWidth, 0);
    for (const Stop& s : kRamp) ramp.setColorAt(s.at, QColor(s.r, s.g, s.b));
    p.setPen(Qt::NoPen);
    p.setBrush(ramp);
    p.drawRoundedRect(QRect(left, top, rampWidth, bar), bar / 2, bar / 2);
    p.setBrush(Colour(kFewAnswers));
    p.drawRoundedRect(QRect(second, top + line, bar * 2, bar), bar / 2, bar / 2);
    p.setPen(Colour(kSoftInk));
    p.setFont(Font(z_, 10));
    // Centres a line of text on a bar: at scale 1 the box is 14 high and starts 3 above y, so its
    // middle falls close to that of the 9-high bar.
    auto text = [&](int x, int y, int w, int flags, const QString& t) {
      p.drawText(QRect(x, y - Px(3), w, Px(14)), flags | Qt::AlignVCenter, t);
    };
    text(second, top, width, Qt::AlignLeft, QStringLiteral("right the first time"));
    text(left, top + line, rampWidth, Qt::AlignLeft, QStringLiteral("0%"));
    text(left, top + line, rampWidth, Qt::AlignRight, QStringLiteral("100%"));
    text(second + bar * 2 + Px(5), top + line, width, Qt::AlignLeft,
         QStringLiteral("under %1 answers").arg(kFactsShownWithFewer));
    text(left, top + 2 * line, width, Qt::AlignLeft,
         QStringLiteral("Times: the median of the right first answers"));
  }

  const ChildFigures& figures_;
  double z_;
};

// ------------------------------------------------------------------------------------ day plot

class DayPlot : public QWidget {
 public:
  // Holds the figures by reference, on the same terms as FactGrid.
  DayPlot(QWidget* parent, const ChildFigures& figures, double zoom)
      : QWidget(parent), figures_(figures), z_(zoom) {
    // The same height as the grid, so that the two stand level; the width is a minimum, and the
    // layout may give more.
    setMinimumSize(Px(300), Px(kHeader + kAddends * kCell + kLegend));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int lastDay = figures_.today;
    // Both ends count, so 42 days run from today - 41 to today.
    const int firstDay = lastDay - kLearnedDays + 1;
    const QRect plot = rect().adjusted(Px(34), Px(kHeader + 6), -Px(34), -Px(kLegend + 2));

    p.setPen(Colour(kInk));
    p.setFont(Font(z_, 12, true));
    p.drawText(QRect(0, 0, width(), Px(kHeader)), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("The last %1 weeks, day by day").arg(kLearnedDays / 7));

    int slowest = 0;
    // Days without a median hold a negative number and so never raise the maximum from 0.
    for (const DayFigures& d : figures_.days) slowest = std::max(slowest, d.medianMs);
    int top = 2;  // seconds at the top of the time axis
    // Takes the first round figure that holds the slowest day: 4500 ms passes 2 and 4 and stops at
    // 6. Above 300 seconds the loop runs out and leaves 300, and the points are then held at the
    // top edge.
    for (const int nice : {2, 4, 6, 10, 15, 20, 30, 60, 120, 300}) {
      top = nice;
      if (slowest <= nice * 1000) break;
    }

    // Rules and both axes' figures.
    p.setFont(Font(z_, 9.5));
    // Five rules at the quarters serve both axes. With top = 15 the rule at i = 1 reads 25% on the
    // left and 3.75 s on the right.
    for (int i = 0; i <= 4; ++i) {
      const int y = plot.bottom() - plot.height() * i / 4;
      p.setPen(QPen(Colour(kRule), 1));
      p.drawLine(plot.left(), y, plot.right(), y);
      p.setPen(Colour(kSoftInk));
      p.drawText(QRect(0, y - Px(7), plot.left() - Px(4), Px(14)),
                 Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1%").arg(25 * i));
      p.setPen(Colour(kTimeLine));
      p.drawText(QRect(plot.right() + Px(4), y - Px(7), Px(32), Px(14)),
                 Qt::AlignLeft | Qt::AlignVCenter,
                 QString::number(top * i / 4.0, 'g', 3) + QStringLiteral(" s"));
    }
    const double step = double(plot.width()) / kLearnedDays;
    // The middle of a day's column. With a plot 420 wide a step is 10, so the first day is centred
    // 5 from the left edge and the last one 415.
    auto x = [&](int day) { return plot.left() + step * (day - firstDay + 0.5); };

    // The weeks, each from its Monday.
    p.setFont(Font(z_, 9.5));
    // Day numbers count from 1 January 1970; adding them to a plain date keeps time zones and
    // clock changes out of it.
    const QDate epoch(1970, 1, 1);
    for (int day = firstDay; day <= lastDay; ++day) {
      const QDate date = epoch.addDays(day);
      if (date.dayOfWeek() != Qt::Monday) continue;
      p.setPen(QPen(Colour(kRule), 1, Qt::DotLine));
      // Half a step back from the centre is the left edge of Monday's column, so the line falls
      // between Sunday and Monday.
      p.drawLine(QPointF(x(day) - step / 2, plot.top()), QPointF(x(day) - step / 2, plot.bottom()));
      p.setPen(Colour(kSoftInk));
      p.drawText(QRectF(x(day) - step / 2, plot.bottom() + Px(3), Px(50), Px(14)), Qt::AlignLeft,
                 date.toString(QStringLiteral("d MMM")));
    }

    // Bars: the share of first answers that were right.
    QPolygonF times;
    for (const DayFigures& d : figures_.days) {
      // Leaves out days outside the plot, and days without answers, which would divide by zero
      // below.
      if (d.day < firstDay || d.day > lastDay || d.answers == 0) continue;
      const double share = double(d.right) / d.answers;
      const double h = plot.height() * share;
      // 0.36 of a step to either side of the centre makes the bar 72% of the column and leaves a
      // gap between neighbours.
      const QRectF bar(x(d.day) - step * 0.36, plot.bottom() - h, step * 0.72, h);
      p.setPen(Qt::NoPen);
      // RateColour and not FactColour, so a day with few answers keeps its colour instead of
      // turning grey.
      p.setBrush(Colour(RateColour(share)));  // as the grid shows that share
      p.drawRect(bar);
      // A day without a median has its bar but no point, and the line runs straight on to the next
      // day that has one.
      if (d.medianMs >= 0) {
        times << QPointF(
            x(d.day), plot.bottom() - plot.height() * std::min(1.0, d.medianMs / (top * 1000.0)));
      }
    }
    p.setPen(QPen(Colour(kTimeLine), z_ * 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // Drawn after the loop so that the line lies over the bars. The brush is off for the line and
    // set again for the dots.
    p.drawPolyline(times);
    p.setBrush(Colour(kTimeLine));
    for (const QPointF& t : times) p.drawEllipse(t, z_ * 2.4, z_ * 2.4);

    if (figures_.days.empty()) {
      p.setPen(Colour(kSoftInk));
      p.setFont(Font(z_, 11));
      p.drawText(plot, Qt::AlignCenter | Qt::TextWordWrap,
                 QStringLiteral("No answers in these weeks yet."));
    }

    // Legend.
    const int y = height() - Px(kLegend) + Px(18);
    p.setFont(Font(z_, 10));
    p.setPen(Qt::NoPen);
    QLinearGradient ramp(plot.left(), 0, plot.left() + Px(12), 0);
    for (const Stop& s : kRamp) ramp.setColorAt(s.at, QColor(s.r, s.g, s.b));
    p.setBrush(ramp);
    p.drawRect(QRect(plot.left(), y, Px(12), Px(10)));
    p.setPen(Colour(kSoftInk));
    p.drawText(QRect(plot.left() + Px(16), y - Px(2), Px(140), Px(14)), Qt::AlignLeft,
               QStringLiteral("right first time (%)"));
    const int lx = plot.left() + Px(140);
    p.setPen(QPen(Colour(kTimeLine), z_ * 1.8));
    p.drawLine(lx, y + Px(5), lx + Px(14), y + Px(5));
    p.setPen(Colour(kSoftInk));
    p.drawText(QRect(lx + Px(18), y - Px(2), Px(150), Px(14)), Qt::AlignLeft,
               QStringLiteral("median answer time"));
  }

 private:
  int Px(double v) const { return int(std::lround(v * z_)); }
  const ChildFigures& figures_;
  double z_;
};

// ---------------------------------------------------------------------------------------- view

// A box whose text is shown as it is: a child's name is never markup.
int PlainBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text,
             bool yesNo) {
  QMessageBox box(icon, caption, text, yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
                  parent);
  box.setTextFormat(Qt::PlainText);
  return box.exec();
}

// Returns IDYES or IDNO. A test script is offered the question first, and a negative result from
// it means that the real box must be shown. Any way of leaving that box other than Yes counts as
// no.
int Ask(QWidget* parent, const QString& text, const QString& caption) {
  test::ModalRecord record;
  record.kind = test::ModalRecord::Kind::MessageBox;
  record.text = text.toStdString();
  record.caption = caption.toStdString();
  record.type = MB_YESNO;
  record.tick = GetTickCount();
  if (const int answer = test::RunModalScript(record); answer >= 0) return answer;
  return PlainBox(parent, QMessageBox::Question, caption, text, true) == QMessageBox::Yes ? IDYES
                                                                                          : IDNO;
}

// The dialog itself. It owns the figures and the list of names; the combo box and the two painted
// widgets just display them. FillChildren renews the list and Load the figures, and after a change
// to the list they must run in that order.
class LearnedViewDialog : public QDialog {
 public:
  LearnedViewDialog(QWidget* parent, LearningStore& store, const std::string& child, double zoom)
      : QDialog(parent), store_(store), z_(zoom) {
    setWindowTitle(QString::fromLatin1(kLearnedViewTitle));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Colour(kPaper));
    palette.setColor(QPalette::WindowText, Colour(kInk));
    setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    // As large as its contents, which are drawn at one size: the grid's squares do not stretch.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(Px(kMargin), Px(kMargin - 4), Px(kMargin), Px(kMargin - 4));
    layout->setSpacing(Px(6));

    auto* top = new QHBoxLayout;
    title_ = new QLabel(this);
    title_->setTextFormat(Qt::PlainText);  // a child's name is never markup
    title_->setFont(Font(z_, 19, true));
    top->addWidget(title_, 1);
    auto* chooseLabel = new QLabel(QStringLiteral("Child:"), this);
    chooseLabel->setFont(Font(z_, 12));
    top->addWidget(chooseLabel);
    children_ = new QComboBox(this);
    children_->setFont(Font(z_, 12));
    children_->setMinimumWidth(Px(120));
    top->addWidget(children_);
    layout->addLayout(top);

    summary_ = new QLabel(this);
    summary_->setFont(Font(z_, 11.5));
    // Pads the colour to six hex digits, giving "#6b6b78", since a style sheet needs all six.
    summary_->setStyleSheet(QStringLiteral("color: #%1").arg(kSoftInk, 6, 16, QLatin1Char('0')));
    summary_->setWordWrap(true);
    layout->addWidget(summary_);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(Px(16));
    // Grid and plot get a reference to figures_, so Load must assign into that member and never
    // put another object in its place.
    grid_ = new FactGrid(this, figures_, z_);
    middle->addWidget(grid_, 0, Qt::AlignTop);
    plot_ = new DayPlot(this, figures_, z_);
    middle->addWidget(plot_, 1);
    layout->addLayout(middle, 1);

    auto* buttons = new QHBoxLayout;
    save_ = new QPushButton(QStringLiteral("Save as CSV..."), this);
    forget_ = new QPushButton(QStringLiteral("Forget this child"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    for (QPushButton* b : {save_, forget_, close}) {
      b->setFont(Font(z_, 12));
      // Buttons in a dialog are auto-default unless told otherwise, and a focused one would then
      // take Enter. Turned off, Enter keeps to Close unless a button handles it itself.
      b->setAutoDefault(false);
    }
    close->setDefault(true);
    buttons->addWidget(save_);
    buttons->addWidget(forget_);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(save_, &QPushButton::clicked, this, [this] { ChooseCsvFile(); });
    connect(forget_, &QPushButton::clicked, this, [this] { Forget(); });
    connect(children_, &QComboBox::currentIndexChanged, this, [this](int) { Load(); });

    // Needs the widgets made above. It sends no signal, so the first Load has to be called by
    // hand.
    FillChildren(child);
    Load();
  }

  // Looks the name up by index and not by the box's text, which reads "(no name)" for an unnamed
  // child. An empty result can mean that child or no child at all, so callers that must tell them
  // apart check names_.empty().
  std::string Child() const {
    const int i = children_->currentIndex();
    return i >= 0 && i < int(names_.size()) ? names_[std::size_t(i)] : std::string();
  }
  // A name not in the list leaves the choice as it is. A new index makes the box signal, and that
  // runs Load.
  void Choose(const std::string& child) {
    const auto it = std::find(names_.begin(), names_.end(), child);
    if (it != names_.end()) children_->setCurrentIndex(int(it - names_.begin()));
  }

  // Returns false when there is no child to save, as well as when the store could not write the
  // file.
  bool SaveCsv(const QString& path) {
    const std::string child = Child();
    return !names_.empty() && store_.SaveCsv(child, path.toStdString());
  }

  void Forget() {
    if (names_.empty()) return;
    const std::string child = Child();
    const QString text = QStringLiteral(
                             "Forget everything kept about what %1 has learned? This "
                             "cannot be undone.")
                             .arg(Name(child));
    if (Ask(this, text, QStringLiteral("Forget this child")) != IDYES) return;
    // Forgets under the raw name, then waits for the writing, up to kMostWaitMs, before the list
    // and the figures are read again; read sooner, they could still show the child.
    store_.Forget(child);
    store_.Flush(kMostWaitMs);
    FillChildren({});
    Load();
  }

  // From the grid's coordinates to those of the dialog.
  QPoint CellCentre(int a, int b) const { return grid_->mapTo(this, grid_->Cell(a, b).center()); }

 private:
  int Px(double v) const { return int(std::lround(v * z_)); }

  void FillChildren(const std::string& wanted) {
    // Clearing and refilling the box would otherwise signal and run Load while names_ and the box
    // disagree. The caller runs Load once afterwards.
    const QSignalBlocker quiet(children_);
    names_ = store_.Children();
    children_->clear();
    for (const std::string& name : names_) children_->addItem(Name(name));
    const auto it = std::find(names_.begin(), names_.end(), wanted);
    // Falls back to the first child when `wanted` is not in the list, as after the chosen one was
    // forgotten.
    children_->setCurrentIndex(it != names_.end() ? int(it - names_.begin()) : 0);
  }

  // Reads the chosen child's figures and brings the title, summary, buttons and both drawings into
  // line with them.
  void Load() {
    const bool any = !names_.empty();
    figures_ = any ? store_.Figures(Child(), kLearnedDays) : ChildFigures{};
    // The plot counts its days back from `today`, so even empty figures need it for the right
    // weeks to appear.
    if (!any) figures_.today = LocalDay(QDateTime::currentSecsSinceEpoch());
    children_->setEnabled(names_.size() > 1);
    save_->setEnabled(any);
    forget_->setEnabled(any);
    title_->setText(any ? QStringLiteral("What %1 has learned").arg(Name(Child()))
                        : QStringLiteral("What has been learned"));
    if (!store_.Keeping()) {
      summary_->setText(QStringLiteral("This copy of the game keeps no records."));
    } else if (!any) {
      summary_->setText(
          QStringLiteral("Nothing is kept yet: each answer to Zindy's questions is "
                         "kept as the child plays, on this computer only."));
    } else {
      // Guards against dividing by zero for a child who has no answers; the share is cut to a
      // whole per cent, as in the grid's tooltips.
      const int share = figures_.answers > 0 ? 100 * figures_.right / figures_.answers : 0;
      summary_->setText(QStringLiteral("%1 of Zindy's questions answered, %2% right the first "
                                       "time; %3 questions asked of her. Each square is a card's "
                                       "fact; its colour tells how often the first answer was "
                                       "right.")
                            .arg(figures_.answers)
                            .arg(share)
                            .arg(figures_.asks));
    }
    // The widgets cannot notice that the figures they refer to have changed, so they are told to
    // repaint.
    grid_->update();
    plot_->update();
  }

  void ChooseCsvFile() {
    QString name = Name(Child());
    // A name is the child's, not a path: no folder of it, nor a hidden file.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    // A name such as "../Al" has become ".._Al" above and becomes "_.._Al" here, which stays in
    // the home folder and visible.
    if (name.startsWith(QLatin1Char('.'))) name.prepend(QLatin1Char('_'));
    const QString suggested = QDir::home().filePath(name + QStringLiteral(" - learned.csv"));
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save as CSV"), suggested, QStringLiteral("CSV files (*.csv)"));
    // An empty path means that the file dialog was cancelled, which is no failure and gets no
    // message.
    if (path.isEmpty()) return;
    if (!SaveCsv(path)) {
      PlainBox(this, QMessageBox::Warning, QStringLiteral("Save as CSV"),
               QStringLiteral("The file %1 could not be written.").arg(path), false);
    }
  }

  LearningStore& store_;
  double z_;
  // Shared with grid_ and plot_, which read it whenever they paint.
  ChildFigures figures_;
  // In the same order as the items of children_, so the box's index is valid here too.
  std::vector<std::string> names_;
  QLabel* title_ = nullptr;
  QLabel* summary_ = nullptr;
  QComboBox* children_ = nullptr;
  FactGrid* grid_ = nullptr;
  DayPlot* plot_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* forget_ = nullptr;
};

// Set by ShowLearnedView for as long as its dialog is up, null otherwise; it does not own the
// dialog.
LearnedViewDialog* openView = nullptr;

}  // namespace

std::uint32_t FactColour(const FactFigures& fact) {
  // Tested before the threshold, since none is also fewer; it gives the lighter grey and keeps
  // zero out of the division.
  if (fact.answers == 0) return kNoAnswers;
  if (fact.answers < kFactsShownWithFewer) return kFewAnswers;
  return RateColour(double(fact.right) / fact.answers);
}

void ShowLearnedView(TFrameWindow& owner, LearningStore& store, const std::string& child) {
  store.Flush(kMostWaitMs);  // what was just answered shows too
  // An owner without a window yet gives no parent: the view then stands alone, with a ratio of 1
  // and no fitting to a screen.
  QWidget* parent = owner.IsCreated() ? owner.Impl().widget.data() : nullptr;
  // The toolkit draws at the scale the picture came up at; the picture may have grown or shrunk
  // since.
  const qreal ratio = parent ? parent->devicePixelRatioF() : 1.0;
  // PictureScale counts device pixels while widgets measure in logical ones: a picture at scale 3
  // on a screen with ratio 2 gives a zoom of 1.5.
  double zoom = std::clamp(owner.PictureScale() / ratio, 0.75, 4.0);
  if (parent && parent->screen()) {
    const QSize area = parent->screen()->availableGeometry().size();
    // Shrinks the view to suit the screen's work area: with 990 by 900 the limits are 1.5 and 1.8,
    // so a zoom of 2 becomes 1.5.
    zoom = std::min({zoom, area.width() / 660.0, area.height() / 500.0});
  }
  // The limits above can go below the smallest zoom, as a height of 350 gives 0.7; the floor is
  // applied again, so legible text comes before fitting.
  zoom = std::max(zoom, 0.75);
  LearnedViewDialog view(parent, store, child, zoom);
  view.setWindowModality(Qt::ApplicationModal);

  test::ModalRecord record;
  record.kind = test::ModalRecord::Kind::Dialog;
  record.caption = kLearnedViewTitle;
  record.resourceId = kLearnedViewId;
  record.tick = GetTickCount();
  // Must be set before the script runs, as the script's steps reach the view through it, and
  // cleared before `view` goes out of scope.
  openView = &view;
  // A result of 0 or more means that a test script has answered for the user, and the dialog's own
  // loop is not run.
  if (test::RunModalScript(record) < 0) view.exec();
  openView = nullptr;
}

}  // namespace platform

namespace platform::test {
QWidget* LearnedView() { return openView; }
std::string LearnedChild() { return openView ? openView->Child() : std::string(); }
void ChooseLearnedChild(const std::string& child) {
  if (openView) openView->Choose(child);
}
// Takes the path directly, past the file dialog and its suggested name. False when no view is up.
bool SaveLearnedCsv(const std::string& path) {
  return openView && openView->SaveCsv(QString::fromStdString(path));
}
// The question still goes through Ask, so a script has to answer a message box within the dialog's
// own record.
void ForgetLearnedChild() {
  if (openView) openView->Forget();
}
// Gives 0, 0 when no view is up.
void LearnedCellCentre(int a, int b, int& x, int& y) {
  const QPoint centre = openView ? openView->CellCentre(a, b) : QPoint();
  x = centre.x();
  y = centre.y();
}
}  // namespace platform::test
