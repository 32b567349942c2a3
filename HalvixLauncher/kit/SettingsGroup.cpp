#include "kit/SettingsGroup.h"

#include <QVBoxLayout>

#include "kit/Hairlines.h"
#include "kit/KitColor.h"

SettingsGroup::SettingsGroup(const QList<QWidget*>& rows, double separatorInset, QWidget* parent)
    : QWidget(parent)
    , RoundedSurface(8)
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
    paintSurface(this);
}
