#pragma once
// A card or frame with round corners and a 1-point border, filled with the lists' background: the history and plans
// pages' frames and the settings cards. A list inside one draws through clipToRoundedSurface, so that rows scrolling
// under a corner or along an edge stay inside the border.
#include <QPainterPath>
#include <QWidget>

class QPainter;

class RoundedSurface {
public:
    explicit RoundedSurface(double cornerRadius) : radius(cornerRadius) {}
    virtual ~RoundedSurface() = default;

protected:
    // Fills `self`'s rounded rectangle and strokes its border; the border's centre line lies half a point inside
    // the bounds and has the corner radius.
    void paintSurface(QWidget* self) const;

private:
    friend void clipToRoundedSurface(QPainter& painter, const QWidget* view);
    friend QPainterPath roundedSurfaceRing(const QWidget* view);
    double radius;
};

// Clips `painter`, drawing on `view`, to the inside of the border of the nearest rounded surface around it. A view
// in no surface is left unclipped.
void clipToRoundedSurface(QPainter& painter, const QWidget* view);

// The keyboard's focus ring for a list that fills a rounded surface, in the list's coordinates: along the inside of
// the surface's border, where the list shows however far it is scrolled. Outside a surface, the kit's own ring.
QPainterPath roundedSurfaceRing(const QWidget* view);
