#include "kit/SegmentBars.h"

#include <QPainter>

#include <algorithm>

#include "kit/KitColor.h"
#include "kit/core/KitGeometry.h"
#include "kit/core/Palette.h"

namespace {

void paintSegments(QWidget* view, const std::vector<Segment>& segments, double radius)
{
    QPainter painter(view);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const Segment& segment : segments) {
        const DynColor& colour = segment.fill == SegmentFill::signal ? Palette::signal
            : segment.fill == SegmentFill::bad                       ? Palette::bad
                                                                     : Palette::neutralWash;
        painter.setBrush(resolved(view, colour));
        painter.drawRoundedRect(QRectF(segment.rect.x, segment.rect.y, segment.rect.width, segment.rect.height), radius,
                                radius);
    }
}

} // namespace

ReadinessMeter::ReadinessMeter(QWidget* parent)
    : QWidget(parent)
{
    kitViewCreated();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(5);
}

void ReadinessMeter::setTotal(int total)
{
    segmentTotal = std::max(0, total);
    update();
}

void ReadinessMeter::setValue(int value)
{
    segmentValue = value;
    update();
}

void ReadinessMeter::paintEvent(QPaintEvent*)
{
    paintSegments(this, readinessMeterSegments(width(), height(), segmentTotal, segmentValue), 1.5);
}

CountdownBar::CountdownBar(QWidget* parent)
    : QWidget(parent)
{
    kitViewCreated();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(6);
}

void CountdownBar::setFraction(double fraction)
{
    remaining = fraction;
    update();
}

void CountdownBar::paintEvent(QPaintEvent*)
{
    paintSegments(this, countdownBarSegments(width(), height(), remaining), 1);
}
