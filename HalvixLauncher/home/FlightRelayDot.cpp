#include "home/FlightRelayDot.h"

#include <QPainter>

#include "kit/KitColor.h"
#include "kit/core/FlightTheme.h"

DynColor relayDotColor(FlightRelayState state)
{
    switch (state) {
    case FlightRelayState::searching:
        return FlightTheme::accent;
    case FlightRelayState::connected:
        return FlightTheme::ok;
    case FlightRelayState::reconnecting:
        return FlightTheme::warn;
    default:
        return FlightTheme::text3;
    }
}

FlightRelayDot::FlightRelayDot(double diameter, QWidget* parent)
    : QWidget(parent)
    , colour(FlightTheme::text3)
{
    resize(int(diameter), int(diameter));
}

void FlightRelayDot::setColor(const DynColor& newColour)
{
    colour = newColour;
    update();
}

void FlightRelayDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(resolved(this, colour));
    painter.drawEllipse(QRectF(rect()));
}
