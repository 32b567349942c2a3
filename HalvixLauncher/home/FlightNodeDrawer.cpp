#include "home/FlightNodeDrawer.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>

#include "home/FlightPlainButton.h"
#include "home/core/FlightNodeDrawerFacts.h"
#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/core/FlightTheme.h"

namespace {

const QString kMachine = QStringLiteral("机器");

// One line of text 18 pt tall, cut at the tail; node names come from the relay and are never interpreted.
void drawLine(QPainter& p, double x, double y, double width, const QString& text, const QFont& font,
              const QColor& colour, Qt::Alignment align = Qt::AlignLeft)
{
    if (width <= 0 || text.isEmpty())
        return;
    p.setFont(font);
    p.setPen(colour);
    const QString shown = p.fontMetrics().elidedText(text, Qt::ElideRight, int(width));
    p.drawText(QRectF(x, y, width, 18), int(align | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
}

FlightDrawerGeometry geometryOf(const FlightTopologyModel::Drawer& drawer, double height)
{
    const auto facts = flightDrawerFacts(drawer.content);
    const int children = drawer.content ? int(drawer.content->children.size()) : 0;
    return FlightDrawerGeometry(int(facts.size()), children, height);
}

} // namespace

FlightNodeDrawer::FlightNodeDrawer(FlightTopologyModel::Drawer& state, QWidget* parent)
    : QWidget(parent)
    , drawer(state)
{
    closeButton = new FlightPlainButton(QStringLiteral("×"), 15, FlightTheme::text3, this);
    closeButton->setAccessibleName(QStringLiteral("关闭节点详情"));
    viewButton = new FlightPlainButton(QStringLiteral("查看"), 12, FlightTheme::text1, this);
    viewButton->setBox(FlightTheme::bg2, FlightTheme::borderStrong, 6);
    disconnectButton = new FlightPlainButton(QStringLiteral("断开"), 12, FlightTheme::dangerText, this);
    disconnectButton->setBox(FlightTheme::bg2, FlightTheme::withAlpha(FlightTheme::err, 0.35), 6);
    connect(closeButton, &QAbstractButton::clicked, this, [this] {
        if (onClose)
            onClose();
    });
    connect(viewButton, &QAbstractButton::clicked, this, [this] {
        if (onView)
            onView();
    });
    connect(disconnectButton, &QAbstractButton::clicked, this, [this] {
        if (onDisconnect)
            onDisconnect();
    });

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, int(0.45 * 255)));
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 18);
    setGraphicsEffect(shadow);
    setAccessibleName(QStringLiteral("节点详情"));
    refresh();
}

void FlightNodeDrawer::refresh()
{
    if (drawer.content) {
        const FlightNodeDrawerContent& c = *drawer.content;
        viewButton->setText(c.kind == kMachine ? QStringLiteral("查看项目") : QStringLiteral("查看会话"));
        viewButton->setAccessibleName(viewButton->text());
        setAccessibleName(c.kind + QStringLiteral("，") + c.name + QStringLiteral("，") + c.status);
    } else {
        setAccessibleName(QStringLiteral("节点详情"));
    }
    // A list shortened since the last scroll keeps its offset within range.
    drawer.childScroll = geometryOf(drawer, height()).scrolled(drawer.childScroll, 0);
    layoutButtons();
    update();
}

void FlightNodeDrawer::layoutButtons()
{
    const double w = width();
    const double b = geometryOf(drawer, height()).buttonsTop;
    const double half = std::max((w - 36) / 2, 0.0);
    closeButton->setGeometry(QRectF(w - 37, 10, 24, 24).toRect());
    viewButton->setGeometry(QRectF(14, b, half, 30).toRect());
    disconnectButton->setGeometry(QRectF(14 + half + 8, b, half, 30).toRect());
}

void FlightNodeDrawer::resizeEvent(QResizeEvent*)
{
    refresh();
}

void FlightNodeDrawer::wheelEvent(QWheelEvent* event)
{
    const QPoint pixels = event->pixelDelta();
    const double delta = !pixels.isNull() ? pixels.y() : event->angleDelta().y() / 8.0;
    // A wheel turned towards the user (negative delta) shows the children further down.
    drawer.childScroll = geometryOf(drawer, height()).scrolled(drawer.childScroll, -delta);
    update();
}

void FlightNodeDrawer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    p.setPen(QPen(resolved(this, FlightTheme::borderStrong), 1));
    p.setBrush(resolved(this, FlightTheme::withAlpha(FlightTheme::bg1, 0.97)));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    if (!drawer.content)
        return;
    const FlightNodeDrawerContent& c = *drawer.content;
    const bool machine = c.kind == kMachine;

    QFont kindFont = FlightTheme::mono(10, KitWeight::regular);
    kindFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    drawLine(p, 14, 15, w - 55, c.kind, kindFont, resolved(this, FlightTheme::text3));
    drawLine(p, 14, 39, w - 28, c.name, kitFont(15, KitWeight::semibold), resolved(this, FlightTheme::text1));
    drawLine(p, 14, 60, w - 28, c.id, FlightTheme::mono(10.5, KitWeight::regular), resolved(this, FlightTheme::text3));

    // The status pill, as wide as its text allows.
    const QFont pillFont = kitFont(11.5, KitWeight::regular);
    const QColor statusColour = resolved(this, c.statusColor);
    const double pill = std::min(QFontMetricsF(pillFont).horizontalAdvance(c.status) + 28, w - 28);
    QColor fill = statusColour;
    fill.setAlphaF(statusColour.alphaF() * 0.08);
    QColor stroke = statusColour;
    stroke.setAlphaF(statusColour.alphaF() * 0.35);
    p.setPen(QPen(stroke, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(14, 85, std::max(pill, 0.0), 22), 11, 11);
    p.setPen(Qt::NoPen);
    p.setBrush(statusColour);
    p.drawEllipse(QRectF(22, 93, 6, 6));
    drawLine(p, 34, 88, pill - 22, c.status, pillFont, statusColour);

    const auto facts = flightDrawerFacts(drawer.content);
    for (std::size_t i = 0; i < facts.size(); ++i) {
        const double y = FlightDrawerGeometry::kFactsTop + FlightDrawerGeometry::kFactPitch * double(i);
        drawLine(p, 14, y, 120, facts[i].first, kitFont(12, KitWeight::regular), resolved(this, FlightTheme::text3));
        drawLine(p, 140, y, w - 154, facts[i].second, FlightTheme::mono(11.5, KitWeight::regular),
                 resolved(this, FlightTheme::text1), Qt::AlignRight);
    }
    const int n = int(facts.size());
    drawLine(p, 14, 136 + 24 * n, w - 28,
             (machine ? QStringLiteral("项目") : QStringLiteral("对话")) + QStringLiteral(" · ")
                 + QString::number(c.children.size()),
             kitFont(11, KitWeight::medium), resolved(this, FlightTheme::text3));

    const FlightDrawerGeometry g(n, int(c.children.size()), height());
    p.save();
    p.setClipRect(QRectF(14, g.listTop, w - 28, g.visibleHeight));
    for (qsizetype i = 0; i < c.children.size(); ++i) {
        const double top = g.listTop + FlightDrawerGeometry::kChildPitch * double(i) - drawer.childScroll;
        if (top + FlightDrawerGeometry::kChildHeight < g.listTop || top > g.listTop + g.visibleHeight)
            continue;
        p.setPen(Qt::NoPen);
        p.setBrush(resolved(this, FlightTheme::bg2));
        p.drawRoundedRect(QRectF(14, top, w - 28, FlightDrawerGeometry::kChildHeight), 6, 6);
        drawLine(p, 22, top + 4, w - 44, c.children[i], kitFont(12, KitWeight::regular), resolved(this, FlightTheme::text2));
    }
    p.restore();
}
