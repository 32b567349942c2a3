#include "kit/LinkButton.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/core/ControlColors.h"

LinkButton::LinkButton(const QString& title, QWidget* parent)
    : HoverButton(parent)
{
    setText(title);
    setFont(kitFont(12, KitWeight::medium));
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

bool LinkButton::underlined() const
{
    return linkButtonStyle(hovering()).underlined;
}

void LinkButton::setElideMode(Qt::TextElideMode mode)
{
    elideMode = mode;
    setSizePolicy(mode == Qt::ElideNone ? QSizePolicy::Fixed : QSizePolicy::Preferred, QSizePolicy::Fixed);
    updateGeometry();
    update();
}

QSize LinkButton::sizeHint() const
{
    return titleOnlySize();
}

QSize LinkButton::minimumSizeHint() const
{
    const QSize whole = sizeHint();
    if (elideMode == Qt::ElideNone)
        return whole;
    const int few = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(QStringLiteral("MMM…"))));
    return {std::min(whole.width(), few), whole.height()};
}

void LinkButton::paintEvent(QPaintEvent*)
{
    const TextStyle style = linkButtonStyle(hovering());
    QFont font = this->font();
    font.setUnderline(style.underlined);
    QPainter painter(this);
    painter.setFont(font);
    painter.setPen(resolved(this, style.colour));
    const QString shown = elideMode == Qt::ElideNone ? text() : QFontMetrics(font).elidedText(text(), elideMode, width());
    // An eliding link's text starts at its left edge, next to what comes before it.
    const Qt::Alignment alignment = elideMode == Qt::ElideNone ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter;
    painter.drawText(QRectF(rect()), alignment | Qt::TextSingleLine, shown);
}
