#include "kit/KitLabel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/core/SystemColors.h"

KitLabel::KitLabel(const QString& text, QWidget* parent)
    : KitTextView(text, parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void KitLabel::setAlignment(Qt::Alignment newAlignment)
{
    alignment = newAlignment;
    update();
}

bool KitLabel::fitsWithoutTruncation() const
{
    return textWidth() <= width() + 0.01;
}

double KitLabel::textWidth() const
{
    if (!measuredWidth)
        measuredWidth = QFontMetricsF(font()).horizontalAdvance(content);
    return *measuredWidth;
}

QString KitLabel::displayedText() const
{
    return QFontMetricsF(font()).elidedText(content, Qt::ElideRight, width());
}

QSize KitLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return {int(std::ceil(textWidth())), int(std::ceil(metrics.height()))};
}

QSize KitLabel::minimumSizeHint() const
{
    // The label may shrink to nothing; it truncates instead of pushing its neighbours.
    return {0, sizeHint().height()};
}

void KitLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    painter.setPen(resolved(this, colour));
    painter.drawText(QRectF(rect()), int(alignment) | Qt::TextSingleLine, displayedText());
}

void KitLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        measuredWidth.reset();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

void KitLabel::textReplaced()
{
    measuredWidth.reset();
}
