#include "kit/WindowFrameDrag.h"

#include "kit/core/WindowFrameRules.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace {

bool beyondDragDistance(QPoint from, QPoint to) {
  return (to - from).manhattanLength() >= QApplication::startDragDistance();
}

}  // namespace

void WindowFrameDrag::press(QWidget* part, const QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  QWidget* window = part->window();
  pressedAt = event->globalPosition().toPoint();
  startFrame = window->geometry();
  mode = Mode::pressed;
  if (edges) request(window, pressedAt);
}

void WindowFrameDrag::move(QWidget* part, const QMouseEvent* event) {
  if (mode == Mode::idle || !(event->buttons() & Qt::LeftButton)) return;
  QWidget* window = part->window();
  const QPoint global = event->globalPosition().toPoint();
  switch (mode) {
    case Mode::pressed:
      if (!beyondDragDistance(pressedAt, global)) return;
      request(window, global);
      if (mode == Mode::own) follow(window, global);
      return;
    case Mode::system:
      // Taken, yet the pointer goes on a drag's distance and still comes here with the window where it was:
      // nothing acts on the request. The pointer is the window's again (the request let go of it).
      if (window->geometry() != startFrame || !beyondDragDistance(requestedAt, global)) return;
      mode = Mode::own;
      part->grabMouse();
      grabbing = true;
      follow(window, global);
      return;
    case Mode::own:
      follow(window, global);
      return;
    case Mode::idle:
      return;
  }
}

void WindowFrameDrag::release(QWidget* part) {
  if (std::exchange(grabbing, false)) part->releaseMouse();
  mode = Mode::idle;
}

void WindowFrameDrag::request(QWidget* window, QPoint global) {
  QWindow* handle = window->windowHandle();
  const bool taken = handle && (edges ? handle->startSystemResize(edges) : handle->startSystemMove());
  mode = taken ? Mode::system : Mode::own;
  requestedAt = global;
}

void WindowFrameDrag::follow(QWidget* window, QPoint global) const {
  const QPoint delta = global - pressedAt;
  if (edges)
    window->setGeometry(resizedFrame(startFrame, edges, delta, window->minimumSize()));
  else
    window->move(startFrame.topLeft() + delta);
}
