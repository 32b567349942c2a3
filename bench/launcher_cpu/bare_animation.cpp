// The floor of the launcher's CPU benchmark: the least a Qt Widgets program does to animate an area the size of
// the flight home's hub 60 times a second. A frameless window of the launcher's size repaints a square of
// --side points (300 unless given) at its centre on every tick of a 16 ms timer, each frame a fill and one
// antialiased ring whose radius moves: one paint pass and one flush to the X server a frame, as the diagram's
// frame has at least.
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cmath>

namespace {

class AnimatedSquare : public QWidget {
 public:
  explicit AnimatedSquare(int side) : side_(side) {}
  QRect square() const { return QRect(width() / 2 - side_ / 2, height() / 2 - side_ / 2, side_, side_); }
  void step() {
    time_ += 1.0 / 60;
    repaint(square());
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor(11, 15, 20));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(64, 200, 190), 0.8));
    const double radius = side_ / 2.0 - 8 - 4 * (0.5 + 0.5 * std::sin(time_));
    painter.drawEllipse(QRectF(square()).center(), radius, radius);
  }

 private:
  int side_;
  double time_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QStringList arguments = application.arguments();
  const qsizetype at = arguments.indexOf(QStringLiteral("--side"));
  AnimatedSquare window(at >= 0 && at + 1 < arguments.size() ? arguments[at + 1].toInt() : 300);
  window.setWindowFlag(Qt::FramelessWindowHint);
  window.setWindowTitle(QStringLiteral("bare animation"));
  window.resize(920, 760);
  if (QScreen* screen = QGuiApplication::primaryScreen())
    window.move(screen->availableGeometry().center() - window.rect().center());
  window.show();
  QTimer ticks;
  ticks.setTimerType(Qt::PreciseTimer);
  ticks.setInterval(1000 / 60);
  QObject::connect(&ticks, &QTimer::timeout, &window, &AnimatedSquare::step);
  ticks.start();
  return application.exec();
}
