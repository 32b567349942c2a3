#include "kit/PopoverWindow.h"

#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "kit/KitColor.h"
#include "kit/ViewSight.h"
#include "kit/WindowSystem.h"
#include "kit/core/FlightTheme.h"

namespace {

// How far the shadow falls below the body, and how dark it is next to the edge under each appearance.
constexpr double kShadowDrop = 3;
constexpr double kShadowPeakDark = 0.55;
constexpr double kShadowPeakLight = 0.2;

} // namespace

PopoverWindow::PopoverWindow(QSize bodySize, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    , body(bodySize)
{
    frame = new QVBoxLayout(this);
    frame->setSpacing(0);
    arrowX = body.width() - kCornerRadius - kArrowWidth;
    setShadowed(displayShowsTranslucentWindows());
}

void PopoverWindow::setContent(QWidget* content)
{
    while (QLayoutItem* item = frame->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    frame->addWidget(content);
}

void PopoverWindow::setShadowed(bool shadowed)
{
    const double arrowFromBody = arrowX - margin;
    margin = shadowed ? kShadowMargin : 0;
    arrowX = margin + arrowFromBody;
    setAttribute(Qt::WA_TranslucentBackground, shadowed);
    // The content stays inside the 1 pt edge, and its scroller clear of the rounded corners.
    const int cornerClearance = int(kCornerRadius / 2);
    frame->setContentsMargins(margin + 1, margin + kArrowHeight + cornerClearance, margin + 1, margin + cornerClearance);
    resize(body.width() + 2 * margin, body.height() + kArrowHeight + 2 * margin);
    fitToShape();
    update();
}

QRect PopoverWindow::bodyRect() const
{
    return {margin, margin + kArrowHeight, body.width(), body.height()};
}

QPointF PopoverWindow::arrowTip() const
{
    return {arrowX, double(margin)};
}

void PopoverWindow::pointArrowAt(double x)
{
    const QRect box = bodyRect();
    const double clearance = kCornerRadius + kArrowWidth / 2;
    arrowX = std::clamp(x, box.left() + clearance, box.left() + box.width() - clearance);
    fitToShape();
    update();
}

void PopoverWindow::showBelow(QWidget* anchor)
{
    const QRect onScreen(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    const QScreen* screen = anchor->screen();
    placeBelow(onScreen, screen ? screen->availableGeometry() : QRect());
    followAnchor(anchor);
    show();
}

void PopoverWindow::followAnchor(QWidget* shownFrom)
{
    if (shownFrom == anchor && anchorSight)
        return;
    delete anchorSight;
    anchor = shownFrom;
    // The sight lives with the anchor: a popover outliving its anchor is told nothing more.
    anchorSight = new ViewSight(shownFrom);
    anchorSight->onChanged = [self = QPointer<PopoverWindow>(this)](bool seen) {
        if (self && !seen)
            self->anchorLeftSight();
    };
}

// What the popover points at went away (a row's action turned the page, the window was hidden): it would stand
// over a page it no longer belongs to. Closed, it hands the keyboard back to its window, and whoever turned the
// page gives it to the page now in sight.
void PopoverWindow::anchorLeftSight()
{
    if (isVisible() && !close())
        hide();
}

void PopoverWindow::placeBelow(const QRect& anchor, const QRect& room)
{
    int bodyLeft = anchor.left() + anchor.width() - body.width();
    if (room.width() >= body.width())
        bodyLeft = std::clamp(bodyLeft, room.left(), room.left() + room.width() - body.width());
    move(bodyLeft - margin, anchor.top() + anchor.height() + kGap - margin);
    pointArrowAt(anchor.left() + anchor.width() / 2.0 - x());
}

QPainterPath PopoverWindow::outline(double inset) const
{
    const QRectF box = QRectF(bodyRect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath shape;
    shape.addRoundedRect(box, kCornerRadius - inset, kCornerRadius - inset);
    // The arrow's sides moved inwards by `inset`: the tip drops, the slope stays. They reach 2 points into the
    // body so the union has no seam.
    const double run = (kArrowWidth / 2) / kArrowHeight;
    const double tipY = margin + inset * std::hypot(kArrowWidth / 2, double(kArrowHeight)) / (kArrowWidth / 2);
    const double baseY = box.top() + 2;
    QPainterPath arrow;
    arrow.moveTo(arrowX, tipY);
    arrow.lineTo(arrowX + (baseY - tipY) * run, baseY);
    arrow.lineTo(arrowX - (baseY - tipY) * run, baseY);
    arrow.closeSubpath();
    return shape.united(arrow);
}

void PopoverWindow::fitToShape()
{
    if (shadowed())
        clearMask();
    else
        setMask(QRegion(outline(0).toFillPolygon().toPolygon()));
}

void PopoverWindow::resizeEvent(QResizeEvent*)
{
    fitToShape();
}

void PopoverWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (shadowed()) {
        // Stacked faint copies of the body, each a point larger: dark next to the edge, gone at the margin.
        const bool dark = appearanceOf(this) == Appearance::darkAqua;
        const double peak = dark ? kShadowPeakDark : kShadowPeakLight;
        const int layers = margin - int(kShadowDrop);
        const double step = 1 - std::pow(1 - peak, 1.0 / layers);
        painter.setBrush(QColor::fromRgbF(0, 0, 0, float(step)));
        const QRectF box = QRectF(bodyRect()).translated(0, kShadowDrop);
        for (int grow = layers; grow >= 1; --grow)
            painter.drawRoundedRect(box.adjusted(-grow, -grow, grow, grow), kCornerRadius + grow, kCornerRadius + grow);
    }
    painter.setBrush(resolved(this, FlightTheme::bg1));
    painter.drawPath(outline(0));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(resolved(this, FlightTheme::borderStrong), 1));
    painter.drawPath(outline(0.5));
}
