#include "kit/SettingsGroup.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "kit/Hairlines.h"
#include "kit/KitColor.h"
#include "kit/core/FlightTheme.h"

SettingsGroup::SettingsGroup(const QList<QWidget*>& rows, double separatorInset, QWidget* parent)
    : QWidget(parent)
    , rowStack(new QVBoxLayout(this))
{
    kitViewCreated();
    rowStack->setContentsMargins(0, 0, 0, 0);
    rowStack->setSpacing(0);
    for (int i = 0; i < rows.size(); ++i) {
        rowStack->addWidget(rows[i]);
        if (i + 1 < rows.size())
            rowStack->addWidget(new RowSeparator(separatorInset, this));
    }
}

void SettingsGroup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(card, resolved(this, FlightTheme::bg1));
    painter.setPen(QPen(resolved(this, FlightTheme::border), 1));
    painter.drawPath(card);
}
