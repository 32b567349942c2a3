#include "kit/Badge.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/core/ControlColors.h"
#include "kit/core/KitGeometry.h"

Badge::Badge(QWidget* parent)
    : QWidget(parent)
{
    kitViewCreated();
    setFont(kitFont(12, KitWeight::medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Badge::setText(const QString& text)
{
    if (text == label)
        return;
    label = text;
    setAccessibleName(text);
    changed();
}

void Badge::setFilled(bool filled)
{
    if (filled == isFilled)
        return;
    isFilled = filled;
    changed();
}

void Badge::setDot(std::optional<DynColor> dot)
{
    if (dot == dotColour)
        return;
    dotColour = dot;
    changed();
}

void Badge::changed()
{
    updateGeometry();
    update();
}

QSize Badge::sizeHint() const
{
    const double textWidth = QFontMetricsF(font()).horizontalAdvance(label);
    return {int(badgeIntrinsicWidth(textWidth, isFilled, dotColour.has_value())), int(badgeHeight)};
}

QSize Badge::minimumSizeHint() const
{
    return {0, int(badgeHeight)};
}

void Badge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PillColours colours = badgeColours(isFilled);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(shape, resolved(this, colours.background));
    painter.setPen(QPen(resolved(this, colours.border), 1));
    painter.drawPath(shape);

    const QFontMetricsF metrics(font());
    const BadgeLayout layout = badgeLayout(width(), height(), isFilled, dotColour.has_value(), metrics.height());
    if (layout.mark == BadgeLayout::Mark::check) {
        QPainterPath check(QPointF(layout.check[0].x, layout.check[0].y));
        check.lineTo(layout.check[1].x, layout.check[1].y);
        check.lineTo(layout.check[2].x, layout.check[2].y);
        painter.setPen(QPen(resolved(this, colours.text), 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(check);
    } else if (layout.mark == BadgeLayout::Mark::dot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(resolved(this, *dotColour));
        painter.drawEllipse(QRectF(layout.dot.x, layout.dot.y, layout.dot.width, layout.dot.height));
    }
    const QRectF textBox(layout.text.x, layout.text.y, layout.text.width, layout.text.height);
    painter.setFont(font());
    painter.setPen(resolved(this, colours.text));
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(label, Qt::ElideRight, textBox.width()));
}
