// The baseline of the launcher's start-up benchmark: the least a Qt Widgets program does to put a window on
// the screen. A frameless top-level widget of the launcher's first size, centred on the primary screen, filled
// with the style's window colour and nothing else.
#include <QApplication>
#include <QScreen>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowFlag(Qt::FramelessWindowHint);
  window.resize(920, 760);
  if (QScreen* screen = QGuiApplication::primaryScreen())
    window.move(screen->availableGeometry().center() - window.rect().center());
  window.show();
  return application.exec();
}
