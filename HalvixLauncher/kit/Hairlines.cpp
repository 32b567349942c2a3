#include "kit/Hairlines.h"

#include <QPaintEngine>
#include <QPainter>

#include "kit/KitColor.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/KitGeometry.h"

namespace {

void paintHairline(QWidget* view, double x0, double x1)
{
    QPainter painter(view);
    // The engine's device is where the pixels land (a backing store or an image the view renders into).
    const QPaintDevice* target = painter.paintEngine() ? painter.paintEngine()->paintDevice() : painter.device();
    const auto line = hairlineRect(x0, x1, 0, target->devicePixelRatioF());
    if (line)
        painter.fillRect(QRectF(line->x, line->y, line->width, line->height), resolved(view, FlightTheme::border));
}

} // namespace

PixelLine::PixelLine(QWidget* parent)
    : QWidget(parent)
{
    kitViewCreated();
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(1);
}

void PixelLine::paintEvent(QPaintEvent*)
{
    paintHairline(this, 0, width());
}

RowSeparator::RowSeparator(double inset, QWidget* parent)
    : QWidget(parent)
    , leading(inset)
{
    kitViewCreated();
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(1);
}

void RowSeparator::paintEvent(QPaintEvent*)
{
    const Span span = rowSeparatorSpan(leading, width());
    paintHairline(this, span.x0, span.x1);
}
