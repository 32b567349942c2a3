#include "shell/WindowFrameDrag.h"

#include "shell/core/WindowFrameRules.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <utility>

void WindowFrameDrag::press(QWidget* part, const QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  QWidget* window = part->window();
  pressedAt = event->globalPosition().toPoint();
  startFrame = window->geometry();
  QWindow* handle = window->windowHandle();
  const bool taken = handle && (edges ? handle->startSystemResize(edges) : handle->startSystemMove());
  mode = taken ? Mode::system : Mode::own;
}

void WindowFrameDrag::move(QWidget* part, const QMouseEvent* event) {
  if (mode == Mode::idle || !(event->buttons() & Qt::LeftButton)) return;
  QWidget* window = part->window();
  const QPoint global = event->globalPosition().toPoint();
  if (mode == Mode::system) {
    // The system took the request; once the pointer has gone a drag's distance and still comes here with the
    // window where it was, nothing acts on it. The pointer is ours again: the system request let go of it.
    if (window->geometry() != startFrame || (global - pressedAt).manhattanLength() < QApplication::startDragDistance())
      return;
    mode = Mode::own;
    part->grabMouse();
    grabbing = true;
  }
  follow(window, global);
}

void WindowFrameDrag::release(QWidget* part) {
  if (std::exchange(grabbing, false)) part->releaseMouse();
  mode = Mode::idle;
}

void WindowFrameDrag::follow(QWidget* window, QPoint global) const {
  const QPoint delta = global - pressedAt;
  if (edges)
    window->setGeometry(resizedFrame(startFrame, edges, delta, window->minimumSize()));
  else
    window->move(startFrame.topLeft() + delta);
}
