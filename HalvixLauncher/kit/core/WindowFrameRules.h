#pragma once
// The frames a frameless window gives itself where no window manager does: a drag on one of its edges or
// corners, and zoom. Screen coordinates, top-left origin.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>

#include <optional>

// The frame after the pointer moved by `delta` since it pressed `edges` of `start`: the pressed edges follow the
// pointer, the others stay, and an edge stops where the frame would get smaller than `minimum`.
QRect resizedFrame(const QRect& start, Qt::Edges edges, QPoint delta, QSize minimum);

// Zoom goes back and forth between the frame the user gave the window and the screen's available area.
struct ZoomStep {
  QRect frame;                    // the frame to take
  std::optional<QRect> unzoomed;  // what the next zoom gives back
};
// `current`: the window's frame; `unzoomed`: what the last zoom kept. A window still at the zoomed frame goes back
// to the kept one; any other window, one moved or resized since its zoom too, fills the area (at least `minimum`).
ZoomStep zoomStep(const QRect& current, const QRect& available, QSize minimum, const std::optional<QRect>& unzoomed);
