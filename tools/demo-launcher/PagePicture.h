#pragma once
// What a picture of the main window shows, in the measures the demo judges a page by: how much of an area is
// drawn on (text, rows, cards) rather than left as its background, how many pixels have a given colour, and how
// much of an area changed from another picture.
#include <QImage>
#include <QRect>
#include <QRgb>

namespace PagePicture {

// The share (0 to 1) of the area's pixels that stand out from its most common colour.
double ink(const QImage& picture, const QRect& area);
// Pixels of the area within a small distance of `colour`.
int pixelsNear(const QImage& picture, const QRect& area, QRgb colour);
// The share (0 to 1) of the area's pixels that differ between the two pictures.
double changed(const QImage& before, const QImage& after, const QRect& area);

}  // namespace PagePicture
