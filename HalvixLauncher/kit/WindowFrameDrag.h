#pragma once
// A drag that moves or resizes a frameless window, fed with the mouse events of the part pressed (the main window's
// title strip or an edge, a dialog's backdrop, a floating guide's surface). The window system does it where it
// will: it then follows the pointer itself and no more of the drag comes here. Where it refuses (no window
// manager), or takes the request and nothing moves while the pointer goes on arriving here, the window follows the
// pointer itself.
//
// A resize is asked for at the press. A move only once the pointer has gone a drag's distance: a click, and the
// double click that zooms, stay with the window even where the system would take the pointer at once.
#include <QPoint>
#include <QRect>
#include <Qt>

class QMouseEvent;
class QWidget;

class WindowFrameDrag {
 public:
  // `edges`: the edges that follow the pointer; none moves the whole window.
  explicit WindowFrameDrag(Qt::Edges edges = {}) : edges(edges) {}

  void press(QWidget* part, const QMouseEvent* event);
  void move(QWidget* part, const QMouseEvent* event);
  void release(QWidget* part);

 private:
  enum class Mode {
    idle,
    pressed,  // a move not yet asked for
    system,   // asked for and taken by the system
    own,      // the window follows the pointer itself
  };

  // Asks the system; where it refuses, the window follows from here on.
  void request(QWidget* window, QPoint global);
  void follow(QWidget* window, QPoint global) const;

  Qt::Edges edges;
  Mode mode = Mode::idle;
  QPoint pressedAt;
  QPoint requestedAt;
  QRect startFrame;
  bool grabbing = false;
};
