#include "kit/FlightTextButton.h"

#include <QPainter>

#include "kit/Easing.h"
#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/core/DesignTokens.h"
#include "kit/core/Motion.h"

FlightTextButton::FlightTextButton(const QString& title, QWidget* parent)
    : HoverButton(parent)
{
    setText(title);
    setFont(kitFont(13, KitWeight::medium));
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    fade.setEasingCurve(easingCurve(DesignTokens::easeOut));
    fade.setDuration(150);
    fade.setStartValue(0.0);
    fade.setEndValue(1.0);
    connect(&fade, &QVariantAnimation::valueChanged, this, [this] { update(); });
    updateText(false);
}

void FlightTextButton::setRowHovering(bool hovering)
{
    rowHover = hovering && isEnabled();
    updateText(true);
}

void FlightTextButton::enabledChanged()
{
    if (!isEnabled()) {
        setHovering(false);
        rowHover = false;
    }
    updateText(true);
}

void FlightTextButton::updateText(bool animated)
{
    const TextStyle next = flightTextButtonStyle(isEnabled(), hovering(), rowHover, isHighlighted());
    // The fade cross-dissolves from what was drawn last to the new text.
    previous = shown;
    shown = next;
    if (animated && flightMotionAllowed()) {
        fade.stop();
        fade.start();
    } else {
        fade.stop();
    }
    update();
}

QSize FlightTextButton::sizeHint() const
{
    return titleOnlySize();
}

void FlightTextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    auto drawStyle = [&](const TextStyle& style, double opacity) {
        QFont font = this->font();
        font.setUnderline(style.underlined);
        painter.setOpacity(opacity);
        painter.setFont(font);
        painter.setPen(resolved(this, style.colour));
        painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, text());
    };
    if (fading()) {
        const double progress = fade.currentValue().toDouble();
        drawStyle(previous, 1 - progress);
        drawStyle(shown, progress);
    } else {
        drawStyle(shown, 1);
    }
}
