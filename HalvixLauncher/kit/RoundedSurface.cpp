#include "kit/RoundedSurface.h"

#include <QPainter>
#include <QPainterPath>

#include "kit/KitColor.h"
#include "kit/core/FlightTheme.h"

namespace {

constexpr double kBorder = 1;

}  // namespace

void RoundedSurface::paintSurface(QWidget* self) const
{
    QPainter painter(self);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath surface;
    const double half = kBorder / 2;
    surface.addRoundedRect(QRectF(self->rect()).adjusted(half, half, -half, -half), radius, radius);
    painter.fillPath(surface, resolved(self, FlightTheme::bg1));
    painter.setPen(QPen(resolved(self, FlightTheme::border), kBorder));
    painter.drawPath(surface);
}

void clipToRoundedSurface(QPainter& painter, const QWidget* view)
{
    const QWidget* holder = view;
    const RoundedSurface* surface = nullptr;
    while (holder && !(surface = dynamic_cast<const RoundedSurface*>(holder)))
        holder = holder->parentWidget();
    if (!surface)
        return;
    // The border's inner edge: one point inside the bounds, its corners half a point tighter than the centre line.
    const double inner = surface->radius - kBorder / 2;
    QPainterPath inside;
    inside.addRoundedRect(QRectF(holder->rect()).adjusted(kBorder, kBorder, -kBorder, -kBorder), inner, inner);
    // With antialiasing on, the raster engine clips with partial coverage along the curve.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(inside.translated(-QPointF(view->mapTo(holder, QPoint(0, 0)))), Qt::IntersectClip);
}
