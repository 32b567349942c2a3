#include "kit/RoundedSurface.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "kit/KitColor.h"
#include "kit/KitFocusRing.h"
#include "kit/core/FlightTheme.h"

namespace {

constexpr double kBorder = 1;

// The nearest rounded surface holding `view` (or `view` itself), and the widget it is.
const RoundedSurface* roundedSurfaceAround(const QWidget* view, const QWidget** holder)
{
    for (const QWidget* at = view; at; at = at->parentWidget()) {
        if (const auto* surface = dynamic_cast<const RoundedSurface*>(at)) {
            *holder = at;
            return surface;
        }
    }
    return nullptr;
}

// A rounded rectangle `inset` inside `holder`'s bounds, concentric with its border, in `view`'s coordinates.
QPainterPath insetOutline(const QWidget* view, const QWidget* holder, double cornerRadius, double inset)
{
    // The border's centre line lies half a border inside the bounds with the corner radius.
    const double radius = std::max(0.0, cornerRadius - (inset - kBorder / 2));
    QPainterPath outline;
    outline.addRoundedRect(QRectF(holder->rect()).adjusted(inset, inset, -inset, -inset), radius, radius);
    return outline.translated(-QPointF(view->mapTo(holder, QPoint(0, 0))));
}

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
    const QWidget* holder = nullptr;
    const RoundedSurface* surface = roundedSurfaceAround(view, &holder);
    if (!surface)
        return;
    // With antialiasing on, the raster engine clips with partial coverage along the curve.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(insetOutline(view, holder, surface->radius, kBorder), Qt::IntersectClip);
}

QPainterPath roundedSurfaceRing(const QWidget* view)
{
    const QWidget* holder = nullptr;
    const RoundedSurface* surface = roundedSurfaceAround(view, &holder);
    if (!surface || holder == view)
        return KitFocusRing::defaultMask(view);
    // The ring's 2-point stroke lies just inside the border, as the kit's ring lies just inside a control.
    return insetOutline(view, holder, surface->radius, kBorder + 1);
}
