#pragma once
// A drag that moves or resizes a frameless window, fed with the mouse events of the part pressed (the title strip,
// an edge). The window system does it where it will: it then follows the pointer itself and no more of the drag
// comes here. Where it refuses (no window manager), or takes the request and nothing moves while the pointer goes
// on arriving here, the window follows the pointer itself.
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
  enum class Mode { idle, system, own };

  void follow(QWidget* window, QPoint global) const;

  Qt::Edges edges;
  Mode mode = Mode::idle;
  QPoint pressedAt;
  QRect startFrame;
  bool grabbing = false;
};
