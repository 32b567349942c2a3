#include "kit/CompactSwitch.h"

#include <QPainter>
#include <QPainterPath>

#include "kit/KitAccessibility.h"
#include "kit/KitColor.h"
#include "kit/core/ControlColors.h"
#include "kit/core/KitGeometry.h"

CompactSwitch::CompactSwitch(QWidget* parent)
    : QAbstractButton(parent)
{
    kitViewCreated();
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibilityRole(this, QAccessible::CheckBox);
}

QPainterPath CompactSwitch::focusRingMask() const
{
    constexpr double outset = 3;
    QPainterPath ring;
    const QRectF around = QRectF(rect()).adjusted(-outset, -outset, outset, outset);
    ring.addRoundedRect(around, around.height() / 2, around.height() / 2);
    return ring;
}

void CompactSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool on = isChecked();
    const SwitchColours colours = compactSwitchColours(on);
    const double h = height();
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, h / 2, h / 2);
    painter.fillPath(trackPath, resolved(this, colours.track));
    if (colours.trackStroke) {
        painter.setPen(QPen(resolved(this, *colours.trackStroke), 1));
        painter.drawPath(trackPath);
    }
    const KitRect knob = compactSwitchKnob(width(), h, on);
    const QRectF knobRect(knob.x, knob.y, knob.width, knob.height);
    painter.setBrush(resolved(this, colours.knob));
    painter.setPen(colours.knobStroke ? QPen(resolved(this, *colours.knobStroke), 1) : QPen(Qt::NoPen));
    painter.drawEllipse(knobRect);
}
