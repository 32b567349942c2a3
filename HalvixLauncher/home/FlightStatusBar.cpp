#include "home/FlightStatusBar.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "home/FlightRelayDot.h"
#include "kit/FeedTextWidth.h"
#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/KitLabel.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/Motion.h"

namespace {

const QString kRttTooltip = QStringLiteral("最近三次拓扑快照请求的平均耗时，包含服务端处理时间。");

QString motionText(bool reduced)
{
    return QStringLiteral("动效 · ") + (reduced ? QStringLiteral("减少") : QStringLiteral("标准"));
}

} // namespace

QString relayStateWord(FlightRelayState state)
{
    switch (state) {
    case FlightRelayState::searching:
        return QStringLiteral("搜索中");
    case FlightRelayState::connected:
        return QStringLiteral("已连接");
    case FlightRelayState::reconnecting:
        return QStringLiteral("重连中");
    case FlightRelayState::offline:
        return QStringLiteral("已关闭");
    default:
        return QStringLiteral("待机");
    }
}

FlightStatusBar::FlightStatusBar(QWidget* parent)
    : QWidget(parent)
{
    dot = new FlightRelayDot(7, this);
    auto make = [this](Qt::Alignment alignment) {
        auto* label = new KitLabel({}, this);
        label->setFont(FlightTheme::mono(10.5, KitWeight::regular));
        label->setTextColor(FlightTheme::text3);
        label->setAlignment(alignment | Qt::AlignVCenter);
        return label;
    };
    relayLabel = make(Qt::AlignLeft);
    rttLabel = make(Qt::AlignLeft);
    motionLabel = make(Qt::AlignLeft);
    buildLabel = make(Qt::AlignRight);
    relayLabel->setText(QStringLiteral("relay · ") + relayStateWord(FlightRelayState::idle));
    relayLabel->setToolTip(relayLabel->text());
    rttLabel->setText(QStringLiteral("请求耗时 —"));
    rttLabel->setToolTip(kRttTooltip);
    motionLabel->setText(motionText(systemReduceMotion()));
    buildLabel->setText(QStringLiteral("build —"));
    layoutBar();
}

void FlightStatusBar::update(const Status& status)
{
    dot->setColor(relayDotColor(status.relay));
    QString relayText = status.region && !status.region->isEmpty() ? QStringLiteral("relay ") + *status.region
                                                                    : QStringLiteral("relay");
    relayText += QStringLiteral(" · ") + relayStateWord(status.relay);
    if (status.message)
        relayText = *status.message;
    relayLabel->setText(relayText);
    // Messages may carry relay texts: the tooltip shows them literally.
    relayLabel->setToolTip(relayText.toHtmlEscaped());
    relayLabel->setAccessibleName(relayText);
    if (!status.rtt) {
        rttLabel->setText(QStringLiteral("请求耗时 —"));
    } else {
        const double value = std::isnan(*status.rtt) || *status.rtt < 0 ? 0 : *status.rtt;
        rttLabel->setText(QStringLiteral("请求耗时 %1 ms").arg(value, 0, 'f', 0));
    }
    rttLabel->setToolTip(kRttTooltip);
    motionLabel->setText(motionText(status.reducedMotion));
    buildLabel->setText(QStringLiteral("build ") + status.build.value_or(QStringLiteral("—")));
    layoutBar();
}

void FlightStatusBar::layoutBar()
{
    const double W = width();
    const double H = height();
    dot->setGeometry(QRectF(14, (H - 7) / 2, 7, 7).toRect());
    double x = 27;
    for (KitLabel* label : {relayLabel, rttLabel, motionLabel}) {
        const double w = feedTextWidth(label);
        label->setGeometry(QRectF(x, (H - 15) / 2, w, 15).toRect());
        x += w + 16;
    }
    const double R = std::max(W - 14, 0.0);
    const double bw = std::min(std::max(R - x, 0.0), feedTextWidth(buildLabel));
    buildLabel->setGeometry(QRectF(R - bw, (H - 15) / 2, bw, 15).toRect());
    QWidget::update();
}

void FlightStatusBar::resizeEvent(QResizeEvent*)
{
    layoutBar();
}

void FlightStatusBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), resolved(this, FlightTheme::bg1));
    // The bar's edge all round; its top side is also the line under the page above it.
    painter.setPen(QPen(resolved(this, FlightTheme::border), 1));
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
