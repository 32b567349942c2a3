#include "home/FlightTopologySlot.h"

#include <QPainter>

#include "kit/KitColor.h"
#include "kit/core/FlightTheme.h"
#include "topology/core/FlightTopologyModel.h"

FlightTopologySlot::FlightTopologySlot(FlightTopologyModel& model, QWidget* parent)
    : QWidget(parent)
    , diagram(model)
{
    setAccessibleName(QStringLiteral("拓扑图"));
}

void FlightTopologySlot::resizeEvent(QResizeEvent*)
{
    diagram.setViewSize(width(), height());
}

void FlightTopologySlot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), resolved(this, FlightTheme::bg0));
}
