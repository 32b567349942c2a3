#include "kit/Pill.h"

#include <QPainter>
#include <QPainterPath>

#include "kit/KitColor.h"

void paintPill(const QWidget* view, QPainter& painter, const QRectF& bounds, const std::optional<PillFill>& fill)
{
    if (!fill)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(shape, resolved(view, fill->background));
    painter.setPen(QPen(resolved(view, fill->border), 1));
    painter.drawPath(shape);
    painter.restore();
}

PillView::PillView(QWidget* parent)
    : QWidget(parent)
{
    kitViewCreated();
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PillView::setFill(std::optional<PillFill> fill)
{
    colours = std::move(fill);
    update();
}

void PillView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintPill(this, painter, rect(), colours);
}
