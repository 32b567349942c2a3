#pragma once
// The kit's focus ring read from a picture of the screen: what tests judge by, never a flag the code sets.
#include <QImage>
#include <QRect>

#include <algorithm>

// The ring: the accent at 0.7 over the window's surfaces and the dark dialogs, in either appearance far greener and
// bluer than red.
inline bool ringColoured(QRgb pixel) { return qGreen(pixel) - qRed(pixel) > 50 && qBlue(pixel) - qRed(pixel) > 40; }

// The pixels inside `area` that are ring-coloured `now` and were not `before`: how many, and their box.
struct NewRing {
    int pixels = 0;
    QRect box;
};

inline NewRing newRingIn(const QImage& before, const QImage& now, const QRect& area)
{
    NewRing ring;
    for (int y = std::max(0, area.top()); y <= std::min(now.height() - 1, area.bottom()); ++y) {
        for (int x = std::max(0, area.left()); x <= std::min(now.width() - 1, area.right()); ++x) {
            if (ringColoured(now.pixel(x, y)) && !ringColoured(before.pixel(x, y))) {
                ++ring.pixels;
                ring.box |= QRect(x, y, 1, 1);
            }
        }
    }
    return ring;
}
