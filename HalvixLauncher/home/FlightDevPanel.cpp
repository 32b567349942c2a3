#include "home/FlightDevPanel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "home/FlightPlainButton.h"
#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/KitLabel.h"
#include "kit/core/FlightTheme.h"

namespace {

QHBoxLayout* chooserRow(const QString& title, QComboBox* chooser)
{
    auto* label = new KitLabel(title);
    label->setFont(FlightTheme::mono(11, KitWeight::regular));
    label->setTextColor(FlightTheme::text2);
    // Both choosers start at one edge.
    label->setFixedWidth(56);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(label, 0, Qt::AlignVCenter);
    row->addWidget(chooser, 1, Qt::AlignVCenter);
    return row;
}

} // namespace

FlightDevPanel::FlightDevPanel(QComboBox* rate, QComboBox* scenario, QWidget* status, QWidget* parent)
    : QWidget(parent)
{
    toggle = new FlightPlainButton(QStringLiteral("SIM"), 11, FlightTheme::text1, this);
    toggle->setFont(FlightTheme::mono(11, KitWeight::medium));
    toggle->setAccessibleName(QStringLiteral("展开或收起模拟控制"));
    connect(toggle, &QAbstractButton::clicked, this, &FlightDevPanel::togglePanel);

    body = new QWidget(this);
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    stack->addLayout(chooserRow(QStringLiteral("发送强度"), rate));
    stack->addLayout(chooserRow(QStringLiteral("场景"), scenario));
    stack->addWidget(status);
    body->hide();
    resize(kCollapsed);
}

void FlightDevPanel::togglePanel()
{
    isExpanded = !isExpanded;
    body->setVisible(isExpanded);
    if (onResize)
        onResize();
    resizeEvent(nullptr);
}

void FlightDevPanel::resizeEvent(QResizeEvent*)
{
    toggle->setGeometry(8, 3, 30, 20);
    body->setGeometry(10, 28, std::max(width() - 20, 0), std::max(height() - 34, 0));
}

void FlightDevPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(resolved(this, FlightTheme::borderStrong), 1));
    p.setBrush(resolved(this, FlightTheme::withAlpha(FlightTheme::bg1, 0.95)));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}
