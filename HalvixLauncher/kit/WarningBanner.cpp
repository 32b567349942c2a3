#include "kit/WarningBanner.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "kit/KitColor.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/Palette.h"

WarningBanner::WarningBanner(QWidget* message, QWidget* parent)
    : QWidget(parent)
    , field(message)
{
    kitViewCreated();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addWidget(message);
}

void WarningBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(box, resolved(this, FlightTheme::withAlpha(Palette::amber, 0.12)));
    painter.setPen(QPen(resolved(this, FlightTheme::withAlpha(Palette::amber, 0.38)), 1));
    painter.drawPath(box);
}
