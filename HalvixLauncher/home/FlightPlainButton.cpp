#include "home/FlightPlainButton.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "kit/KitColor.h"
#include "kit/KitFont.h"

FlightPlainButton::FlightPlainButton(const QString& title, double fontPoints, const DynColor& colour, QWidget* parent)
    : QAbstractButton(parent)
    , textColour(colour)
{
    setText(title);
    setFont(kitFont(fontPoints, KitWeight::regular));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
}

void FlightPlainButton::setBox(const DynColor& fill, const DynColor& line, double cornerRadius)
{
    background = fill;
    border = line;
    radius = cornerRadius;
    update();
}

void FlightPlainButton::setTitleAlignment(Qt::Alignment alignment)
{
    titleAlignment = alignment;
    update();
}

double FlightPlainButton::intrinsicWidth() const
{
    return std::ceil(QFontMetricsF(font()).horizontalAdvance(text())) + 8;
}

QSize FlightPlainButton::sizeHint() const
{
    // A boxed title keeps room on both sides of its text.
    return {int(intrinsicWidth()) + (background ? 16 : 0), 24};
}

void FlightPlainButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (background) {
        painter.setPen(QPen(resolved(this, border), 1));
        painter.setBrush(resolved(this, *background));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
    painter.setFont(font());
    painter.setPen(resolved(this, textColour));
    // Titles may come from outside: drawn as plain text, elided, never interpreted.
    const QString shown = QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, width());
    painter.drawText(QRectF(rect()), int(titleAlignment) | Qt::TextSingleLine, shown);
}
