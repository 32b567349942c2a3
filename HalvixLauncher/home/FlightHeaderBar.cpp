#include "home/FlightHeaderBar.h"

#include <QHostInfo>
#include <QPainter>

#include <algorithm>

#include "kit/FeedTextWidth.h"
#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/KitLabel.h"
#include "kit/core/FlightTheme.h"
#include "relay/core/FlightPhaseStyle.h"

namespace {

const QStringList kCaptions = {QStringLiteral("AI 客户端"), QStringLiteral("在线机器"), QStringLiteral("在途调用"),
                               QStringLiteral("近 1 分钟"), QStringLiteral("平均耗时")};

KitLabel* barLabel(QWidget* parent, const QString& text, const QFont& font, const DynColor& colour, Qt::Alignment alignment)
{
    auto* label = new KitLabel(text, parent);
    label->setFont(font);
    label->setTextColor(colour);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

QString count(std::optional<int> value)
{
    return value ? QString::number(*value) : QStringLiteral("—");
}

} // namespace

FlightHeaderBar::FlightHeaderBar(QWidget* parent)
    : QWidget(parent)
{
    heading = barLabel(this, QStringLiteral("这台 Mac"), kitFont(16, KitWeight::semibold), FlightTheme::text1, Qt::AlignLeft);
    subtitle = barLabel(this, {}, FlightTheme::mono(11, KitWeight::regular), FlightTheme::text3, Qt::AlignLeft);
    for (const QString& caption : kCaptions) {
        values.push_back(barLabel(this, QStringLiteral("—"), FlightTheme::mono(15, KitWeight::medium), FlightTheme::text1, Qt::AlignRight));
        captions.push_back(barLabel(this, caption, kitFont(10.5, KitWeight::regular), FlightTheme::text3, Qt::AlignRight));
    }
    setMachineName(QHostInfo::localHostName(), std::nullopt);
}

void FlightHeaderBar::update(const Metrics& metrics)
{
    values[0]->setText(count(metrics.clients));
    values[1]->setText(count(metrics.machines));
    values[2]->setText(count(metrics.inFlight));
    values[3]->setText(count(metrics.lastMinute));
    values[4]->setText(flightFormatDuration(metrics.averageMs));
    layoutBar();
}

void FlightHeaderBar::setMachineName(const QString& name, const std::optional<QString>& relayRegion)
{
    subtitle->setText(relayRegion && !relayRegion->isEmpty() ? name + QStringLiteral(" · relay ") + *relayRegion : name);
    layoutBar();
}

void FlightHeaderBar::setAccessory(QWidget* accessory)
{
    if (extra && extra != accessory)
        extra->setParent(nullptr);
    extra = accessory;
    if (extra) {
        extra->setParent(this);
        extra->show();
    }
    layoutBar();
}

void FlightHeaderBar::layoutBar()
{
    const double W = width();
    const double H = height();
    std::vector<double> cw;
    for (size_t i = 0; i < values.size(); ++i)
        cw.push_back(std::max(feedTextWidth(values[i]), feedTextWidth(captions[i])));
    const double a = extra ? std::max(double(extra->sizeHint().width()), 0.0) : 0;
    const double tw = std::max(feedTextWidth(heading), feedTextWidth(subtitle));
    const double B = (a > 0 ? a + 20 : 0) + tw + 40 + 20;
    int k = W <= 620 ? 0 : W <= 1040 ? 3 : 5;
    double needed = B + 22.0 * std::max(k - 1, 0);
    for (int i = 0; i < k; ++i)
        needed += cw[i];
    if (needed > W) {
        if (k == 5)
            k = B + cw[0] + cw[1] + cw[2] + 44 <= W ? 3 : 0;
        else
            k = 0;
    }
    shownColumns = k;

    double x = W - 20;
    bool accessoryShown = false;
    if (extra) {
        accessoryShown = !(x - a < feedTextWidth(heading) + 40);
        extra->setVisible(accessoryShown);
        if (accessoryShown) {
            const double height = std::clamp(double(extra->sizeHint().height()), 20.0, 32.0);
            extra->setGeometry(QRectF(x - a, (H - height) / 2, a, height).toRect());
            x -= a + 20;
        }
    }
    for (int i = int(values.size()) - 1; i >= 0; --i) {
        const bool hidden = i + 1 > k;
        values[i]->setHidden(hidden);
        captions[i]->setHidden(hidden);
        if (hidden)
            continue;
        values[i]->setGeometry(QRectF(x - cw[i], 13, cw[i], 20).toRect());
        captions[i]->setGeometry(QRectF(x - cw[i], 34, cw[i], 15).toRect());
        x -= cw[i] + 22;
    }
    const double L = k >= 1 ? x + 22 : (extra && accessoryShown ? extra->x() : W - 20);
    const double A = std::max(L - 40, 0.0);
    heading->setGeometry(QRectF(20, 12, std::min(feedTextWidth(heading), A), 22).toRect());
    subtitle->setGeometry(QRectF(20, 37, std::min(feedTextWidth(subtitle), A), 15).toRect());
    QWidget::update();
}

void FlightHeaderBar::resizeEvent(QResizeEvent*)
{
    layoutBar();
}

void FlightHeaderBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), resolved(this, FlightTheme::bg1));
    painter.fillRect(QRectF(0, height() - 1, width(), 1), resolved(this, FlightTheme::border));
}
