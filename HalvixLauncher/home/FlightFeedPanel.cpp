#include "home/FlightFeedPanel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "home/FlightFeedList.h"
#include "home/FlightPlainButton.h"
#include "home/FlightRelayDot.h"
#include "kit/DisplayLink.h"
#include "kit/FeedTextWidth.h"
#include "kit/HoverFollowsPointer.h"
#include "kit/KitFocusRing.h"
#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/KitLabel.h"
#include "kit/OverlayScroller.h"
#include "kit/PlainToolTip.h"
#include "kit/ViewSight.h"
#include "kit/WrappingLabel.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/Motion.h"
#include "relay/core/FlightClock.h"
#include "relay/core/FlightPhaseStyle.h"

namespace {

const QStringList kTabTitles = {QStringLiteral("全部"), QStringLiteral("进行中"), QStringLiteral("异常")};
const QString kDash = QStringLiteral("—");

KitLabel* label(QWidget* parent, const QFont& font, const DynColor& colour, Qt::Alignment alignment = Qt::AlignLeft)
{
    auto* result = new KitLabel({}, parent);
    result->setFont(font);
    result->setTextColor(colour);
    result->setAlignment(alignment | Qt::AlignVCenter);
    return result;
}

bool hasText(const std::optional<QString>& value)
{
    return value && !value->trimmed().isEmpty();
}

QString joinPresent(std::initializer_list<std::optional<QString>> values, const QString& separator)
{
    QStringList kept;
    for (const auto& value : values)
        if (hasText(value))
            kept << *value;
    return kept.join(separator);
}

void place(QWidget* view, double x, double y, double w, double h)
{
    view->setGeometry(QRectF(x, y, std::max(w, 0.0), std::max(h, 0.0)).toRect());
}

} // namespace

QString feedRouteText(const FlightFeedItem& item)
{
    QStringList parts;
    for (const QString& part : {joinPresent({item.clientName, item.conversation}, QStringLiteral(" · ")),
                                joinPresent({item.machineName, item.project}, QStringLiteral(" / "))})
        if (!part.isEmpty())
            parts << part;
    return parts.isEmpty() ? kDash : parts.join(QStringLiteral(" → "));
}

// MARK: FeedTab

FeedTab::FeedTab(const QString& title, int tag, QWidget* parent)
    : QAbstractButton(parent)
    , index(tag)
{
    setText(title);
    setFont(kitFont(11.5, KitWeight::regular));
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    hoverFollowsPointer();
}

void FeedTab::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(resolved(this, FlightTheme::bg3));
        painter.drawRoundedRect(QRectF(rect()), 5, 5);
    }
    painter.setFont(font());
    painter.setPen(resolved(this, selected || hovered ? FlightTheme::text1 : FlightTheme::text3));
    painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, text());
}

void FeedTab::enterEvent(QEnterEvent*)
{
    hovered = true;
    refresh();
}

void FeedTab::leaveEvent(QEvent*)
{
    hovered = false;
    refresh();
}

// MARK: FeedRow

FeedRow::FeedRow(const FlightFeedItem& item, bool animated, FlightClock& clockSource, QWidget* parent)
    : QWidget(parent)
    , clock(clockSource)
{
    hoverFollowsPointer();
    time = label(this, FlightTheme::mono(10.5, KitWeight::regular), FlightTheme::text3);
    tool = label(this, FlightTheme::mono(12, KitWeight::regular), FlightTheme::text1);
    phase = label(this, kitFont(11, KitWeight::regular), FlightTheme::text3, Qt::AlignRight);
    route = label(this, kitFont(11, KitWeight::regular), FlightTheme::text3);
    duration = label(this, FlightTheme::mono(10.5, KitWeight::regular), FlightTheme::text3, Qt::AlignRight);
    dot = new FlightRelayDot(6, this);
    for (QWidget* child : {static_cast<QWidget*>(time), static_cast<QWidget*>(tool), static_cast<QWidget*>(phase),
                           static_cast<QWidget*>(route), static_cast<QWidget*>(duration), dot})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    update(item, animated);
}

void FeedRow::update(const FlightFeedItem& item, bool animated)
{
    current = item;
    const FlightPhaseStyle style = FlightPhaseStyle::resolve(item.phase, item.failedAt);
    time->setText(item.ts ? QDateTime::fromMSecsSinceEpoch(qint64(std::llround(*item.ts * 1000))).toString(QStringLiteral("HH:mm:ss"))
                          : kDash);
    tool->setText(item.tool.isEmpty() ? kDash : item.tool);
    phase->setText(style.label);
    setPlainToolTip(phase, style.label);
    phase->setTextColor(style.color);
    if (style.color != dotColor) {
        dotColor = style.color;
        static_cast<FlightRelayDot*>(dot)->setColor(style.color);
    }
    route->setText(feedRouteText(item));
    setPlainToolTip(this, route->text());
    setAccessibleName(QStringList{time->text(), tool->text(), phase->text(), route->text()}.join(QStringLiteral(" · ")));
    duration->setText(durationText());
    // A new phase brings a label of another width: the row is laid out again, not only when it is resized.
    layoutLabels();
    // The flash fades out over 0.7 s on the panel's display frames (stepFlash); the row itself repaints only
    // when its wash changes (the labels repaint themselves when their texts or colours do).
    flashStarted.reset();
    if (animated && flightMotionAllowed()) {
        flashStarted = clock.monotonicNow();
        stepFlash(*flashStarted);
    } else if (flashAlpha != 0) {
        flashAlpha = 0;
        QWidget::update();
    }
}

bool FeedRow::stepFlash(double now)
{
    if (!flashStarted)
        return false;
    // Ease-out of the wash (the accent at 7 %): the row repaints only when the wash's alpha changes, some
    // eighteen times a flash.
    const double t = std::clamp((now - *flashStarted) / 0.7, 0.0, 1.0);
    const int alpha = int(std::lround(255 * 0.07 * std::pow(1 - t, 2)));
    if (alpha != flashAlpha) {
        flashAlpha = alpha;
        QWidget::update();
    }
    if (t >= 1)
        flashStarted.reset();
    return flashStarted.has_value();
}

QString FeedRow::durationText() const
{
    const FlightPhaseStyle style = FlightPhaseStyle::resolve(current.phase, current.failedAt);
    if (style.isFinal)
        return flightFormatDuration(current.durationMs);
    if (current.phase == QLatin1String("acked"))
        return QStringLiteral("排队");
    if (current.startedAt)
        return flightFormatDuration((clock.wallNow() - *current.startedAt) * 1000);
    return kDash;
}

void FeedRow::refreshDuration()
{
    const QString text = durationText();
    if (duration->text() != text) {
        duration->setText(text);
        layoutDurationAndRoute();
    }
}

void FeedRow::layoutDurationAndRoute()
{
    // Only these two depend on the duration's width; the timer's pass leaves the others where they are.
    const double R = std::max(width() - 14.0, 14.0);
    const double dw = std::min(feedTextWidth(duration), std::max(R - 14, 0.0));
    place(duration, R - dw, 26, dw, 15);
    place(route, 14, 26, std::min(std::max((R - dw) - 8 - 14, 0.0), 420.0), 15);
}

void FeedRow::layoutLabels()
{
    const double W = width();
    const double R = std::max(W - 14, 14.0);
    const double tw = feedTextWidth(time);
    const double pw = std::min(feedTextWidth(phase), std::max(R - 14 - tw - 20, 0.0));
    place(time, 14, 8, tw, 15);
    place(phase, R - pw, 8, pw, 15);
    const double dx = 14 + tw + 8;
    place(dot, dx, 12, 6, 6);
    place(tool, dx + 12, 7, (R - pw) - 8 - dx - 12, 17);
    layoutDurationAndRoute();
}

void FeedRow::resizeEvent(QResizeEvent*)
{
    layoutLabels();
}

void FeedRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (flashAlpha > 0) {
        QColor wash = resolved(this, FlightTheme::accent);
        wash.setAlpha(flashAlpha);
        painter.fillRect(rect(), wash);
    }
    // The row's hairline is the border at 70 % of its own strength: the light border is already translucent, and
    // giving it alpha 0.7 outright would draw a near-black line between the rows.
    painter.fillRect(QRectF(0, height() - 1, width(), 1), resolved(this, FlightTheme::faded(FlightTheme::border, 0.7)));
    if (auto* list = qobject_cast<const FlightFeedList*>(parentWidget()); list && list->ringsRow(this))
        drawKitFocusRing(this, painter, KitFocusRing::defaultMask(this));
}

void FeedRow::enterEvent(QEnterEvent*)
{
    if (hover)
        hover(true);
}

void FeedRow::leaveEvent(QEvent*)
{
    if (hover)
        hover(false);
}

// MARK: FlightFeedPanel

QString FlightFeedPanel::rawValue(Placement placement)
{
    switch (placement) {
    case Placement::right:
        return QStringLiteral("right");
    case Placement::bottom:
        return QStringLiteral("bottom");
    default:
        return QStringLiteral("automatic");
    }
}

std::optional<FlightFeedPanel::Placement> FlightFeedPanel::placementFromRawValue(const QString& raw)
{
    for (Placement placement : {Placement::automatic, Placement::right, Placement::bottom})
        if (rawValue(placement) == raw)
            return placement;
    return std::nullopt;
}

FlightFeedPanel::FlightFeedPanel(QWidget* parent, FlightClock* clockSource)
    : QWidget(parent)
    , clock(clockSource ? *clockSource : FlightClock::system())
{
    header = new FeedCanvas(this);
    dot = new FlightRelayDot(7, header);
    heading = label(header, kitFont(12.5, KitWeight::semibold), FlightTheme::text1);
    heading->setText(QStringLiteral("实时通讯"));
    auto* placementTitle = new FlightPlainButton(QStringLiteral("位置 ▾"), 10.5, FlightTheme::text2, header);
    placementTitle->setToolTip(QStringLiteral("选择实时通讯面板位置"));
    placementTitle->setAccessibleName(QStringLiteral("选择实时通讯面板位置"));
    placementButton = placementTitle;
    connect(placementButton, &QAbstractButton::clicked, this, &FlightFeedPanel::showPlacementMenu);
    for (int tag = 0; tag < kTabTitles.size(); ++tag) {
        auto* tab = new FeedTab(kTabTitles[tag], tag, header);
        tab->selected = tag == 0;
        connect(tab, &QAbstractButton::clicked, this, [this, tag] { selectFilter(tag); });
        tabs.push_back(tab);
    }
    // A connection message may need two lines in the narrowest feed; beyond that it is cut at the tail.
    notice = new WrappingLabel({}, this);
    notice->setFont(kitFont(11, KitWeight::regular));
    notice->setTextColor(FlightTheme::text2);
    notice->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    notice->setMaximumLineCount(2);
    clearNode = new FlightPlainButton(QStringLiteral("清除筛选"), 11, FlightTheme::text2, this);
    connect(clearNode, &QAbstractButton::clicked, this, [this] {
        if (onClearNodeFilter)
            onClearNodeFilter();
    });
    scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list = new FlightFeedList([this] { return shownRows(); });
    scroll->setWidget(list);
    scroll->setWidgetResizable(false);
    // The list draws no background of its own: the panel's shows through (setWidget turned filling on).
    scroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    useOverlayScroller(scroll);
    empty = new FeedCanvas(this);
    emptyTitle = label(empty, kitFont(13, KitWeight::medium), FlightTheme::text2, Qt::AlignHCenter);
    emptySubtitle = label(empty, kitFont(12, KitWeight::regular), FlightTheme::text3, Qt::AlignHCenter);
    applyList(true);

    // Changes, the duration pass and the flashes run on display frames, so the feed repaints in the diagram's
    // pass; out of sight no frame runs, and the duration pass runs once the panel is seen again.
    link = new DisplayLink(this, [this] { frame(); });
    sight = new ViewSight(this);
    timer = new QTimer(this);
    timer->setInterval(400);
    connect(timer, &QTimer::timeout, this, [this] {
        durationsDue = true;
        link->requestFrame();
    });
    sight->onChanged = [this](bool seen) {
        if (seen) {
            timer->start();
            durationsDue = true;
            link->requestFrame();
        } else {
            timer->stop();
            applyChanges(false);  // what waited for a frame is made now, like everything out of sight
        }
    };
    if (sight->canBeSeen())
        timer->start();
}

FlightFeedPanel::~FlightFeedPanel()
{
    // ~QWidget takes the keyboard from the list once this class's members are gone: its row tells nobody then.
    for (FeedRow* row : rowList) {
        row->hover = nullptr;
        row->onEscape = nullptr;
    }
}

void FlightFeedPanel::upsert(const FlightFeedItem& item, bool animated)
{
    intake.emplace_back(item, animated);
    changed();
}

void FlightFeedPanel::clear()
{
    // Calls taken in before the clear go with the rows.
    intake.clear();
    for (FeedRow* row : rowList)
        delete row;
    rowList.clear();
    refreshList();
}

void FlightFeedPanel::setUnpaired(bool value)
{
    unpaired = value;
    refreshList();
}

void FlightFeedPanel::setRelay(FlightRelayState state)
{
    relay = state;
    refreshList();
}

void FlightFeedPanel::setConnectionMessage(const std::optional<QString>& message)
{
    connectionMessage = message;
    refreshList();
}

void FlightFeedPanel::setNodeFilter(const std::optional<NodeFilter>& filter)
{
    nodeFilter = filter;
    refreshList();
}

void FlightFeedPanel::selectFilter(int tag)
{
    filter = tag;
    for (FeedTab* tab : tabs)
        tab->selected = tab->tag() == filter;
    tabsChanged = true;
    refreshList();
}

void FlightFeedPanel::refreshList()
{
    listChanged = true;
    changed();
}

void FlightFeedPanel::changed()
{
    if (link->viewCanBeSeen())
        link->requestFrame();
    else
        applyChanges(false);
}

void FlightFeedPanel::applyChanges(bool placeNow)
{
    if (intake.empty() && !listChanged)
        return;
    // A reader who scrolled down keeps the row under their eyes while rows arrive above it.
    // So does a reader whose keyboard is on a row, wherever the list is scrolled.
    const double Y = scroll->verticalScrollBar()->value();
    FeedRow* keyboardRow = list->hasFocus() ? list->currentRow() : nullptr;
    FeedRow* anchor = nullptr;
    double anchorOffset = 0;
    if ((Y > 1 || keyboardRow) && !intake.empty()) {
        placeRowsIfPending();
        if (keyboardRow && !keyboardRow->isHidden()) {
            anchor = keyboardRow;
        } else if (Y > 1) {
            const auto first = std::find_if(rowList.begin(), rowList.end(), [&](const FeedRow* row) {
                return !row->isHidden() && row->geometry().bottom() + 1 > Y;
            });
            anchor = first == rowList.end() ? nullptr : *first;
        }
        if (anchor)
            anchorOffset = anchor->y() - Y;
    }

    // All of a batch is taken in before anything is shown or placed: a page of a hundred events filters and
    // places the list once, and a row made and pushed out within the batch is never shown.
    std::vector<std::pair<FlightFeedItem, bool>> calls;
    calls.swap(intake);
    for (const auto& [item, animated] : calls)
        takeIn(item, animated);
    listChanged = false;
    applyList(placeNow && !anchor);

    if (anchor && std::find(rowList.begin(), rowList.end(), anchor) != rowList.end() && !anchor->isHidden()) {
        layoutPanel();
        const double M = std::max(0.0, double(list->height() - scroll->viewport()->height()));
        const double target = std::max(0.0, anchor->y() - anchorOffset);
        scroll->verticalScrollBar()->setValue(int(std::lround(std::min(target, M))));
    } else if (anchor && placeNow) {
        placeRows();
    }
    list->rowsChanged();
}

void FlightFeedPanel::takeIn(const FlightFeedItem& item, bool animated)
{
    const auto found = std::find_if(rowList.begin(), rowList.end(),
                                    [&](const FeedRow* row) { return row->item().callId == item.callId; });
    if (found != rowList.end()) {
        const FlightFeedItem& old = (*found)->item();
        FlightFeedItem merged = item;
        if (old.ts)
            merged.ts = old.ts;
        if (old.startedAt)
            merged.startedAt = old.startedAt;
        for (auto field : {&FlightFeedItem::clientName, &FlightFeedItem::conversation, &FlightFeedItem::machineName,
                           &FlightFeedItem::project, &FlightFeedItem::clientId, &FlightFeedItem::conversationId,
                           &FlightFeedItem::bindingId, &FlightFeedItem::machineId})
            if (!(merged.*field))
                merged.*field = old.*field;
        (*found)->update(merged, animated);
        if ((*found)->flashStarted)
            link->requestFrame();
        return;
    }
    auto* row = new FeedRow(item, animated, clock, list);
    QPointer<FeedRow> weakRow(row);
    row->hover = [this, weakRow](bool on) {
        if (!onHighlightConversation || !weakRow)
            return;
        onHighlightConversation(on ? weakRow->item().conversationId : std::nullopt);
    };
    row->onEscape = [this] {
        if (onClearNodeFilter)
            onClearNodeFilter();
    };
    if (row->flashStarted)
        link->requestFrame();
    // Sized at once (its labels are laid out for the list's width); placed with the others.
    row->resize(list->width(), int(kRowHeight));
    rowList.insert(rowList.begin(), row);
    if (int(rowList.size()) > kMaxRows) {
        FeedRow* oldest = rowList.back();
        rowList.pop_back();
        delete oldest;
    }
}

void FlightFeedPanel::selectPlacement(const QString& raw)
{
    const std::optional<Placement> chosen = placementFromRawValue(raw);
    if (!chosen || *chosen == placement)
        return;
    placement = *chosen;
    if (onPlacementChange)
        onPlacementChange(placement);
}

void FlightFeedPanel::showPlacementMenu()
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const std::pair<QString, Placement> items[] = {{QStringLiteral("自动"), Placement::automatic},
                                                   {QStringLiteral("放在右侧"), Placement::right},
                                                   {QStringLiteral("放在底部"), Placement::bottom}};
    for (const auto& [title, value] : items) {
        QAction* action = menu->addAction(title);
        action->setCheckable(true);
        action->setChecked(value == placement);
        const QString raw = rawValue(value);
        connect(action, &QAction::triggered, this, [this, raw] { selectPlacement(raw); });
    }
    menu->popup(placementButton->mapToGlobal(QPoint(0, placementButton->height())));
}

bool FlightFeedPanel::passes(const FeedRow* row) const
{
    const FlightFeedItem& item = row->item();
    const FlightFeedCategory category = FlightPhaseStyle::resolve(item.phase, item.failedAt).feedCategory;
    const bool tabKeeps = filter == 0 || (filter == 1 && category == FlightFeedCategory::live)
        || (filter == 2 && category == FlightFeedCategory::bad);
    if (!tabKeeps)
        return false;
    if (!nodeFilter)
        return true;
    const QString& kind = nodeFilter->kind;
    std::optional<QString> value;
    if (kind == QLatin1String("account"))
        value = item.clientId;
    else if (kind == QLatin1String("conversation"))
        value = item.conversationId;
    else if (kind == QLatin1String("binding") || kind == QLatin1String("direct"))
        value = item.bindingId;
    else if (kind == QLatin1String("machine"))
        value = item.machineId;
    return value && *value == nodeFilter->id;
}

std::vector<FeedRow*> FlightFeedPanel::shownRows() const
{
    std::vector<FeedRow*> result;
    for (FeedRow* row : rowList)
        if (!row->isHidden())
            result.push_back(row);
    return result;
}

std::vector<FeedRow*> FlightFeedPanel::visibleRows() const
{
    std::vector<FeedRow*> result;
    for (FeedRow* row : rowList)
        if (passes(row))
            result.push_back(row);
    return result;
}

void FlightFeedPanel::applyList(bool placeNow)
{
    bool shownNow = false;
    const auto setShown = [&shownNow](QWidget* view, bool shown) {
        if (view->isHidden() != shown)
            return;
        view->setHidden(!shown);
        shownNow = shownNow || shown;
    };
    if (relayShown != relay) {
        relayShown = relay;
        dot->setColor(relayDotColor(relay));
    }
    if (tabsChanged) {
        tabsChanged = false;
        for (FeedTab* tab : tabs)
            tab->refresh();
    }
    const std::vector<FeedRow*> visible = visibleRows();
    QString noticeText;
    if (connectionMessage)
        noticeText = *connectionMessage;
    else if (nodeFilter)
        noticeText = QStringLiteral("筛选：") + nodeFilter->label;
    notice->setText(noticeText);
    setPlainToolTip(notice, noticeText);
    setShown(clearNode, bool(nodeFilter));
    // Only rows whose visibility changes are told: hiding and showing 60 rows on every upsert costs more
    // than the rest of the update.
    for (FeedRow* row : rowList)
        setShown(row, std::find(visible.begin(), visible.end(), row) != visible.end());
    setShown(scroll, !visible.empty());
    setShown(empty, visible.empty());

    QString title, subtitle;
    if (connectionMessage && rowList.empty()) {
        title = QStringLiteral("暂无法接收通讯");
        subtitle = *connectionMessage;
    } else if (unpaired) {
        title = QStringLiteral("未登录");
        subtitle = QStringLiteral("用配对码登录此 Mac");
    } else if (!rowList.empty()) {
        title = QStringLiteral("没有符合条件的记录");
        subtitle = QStringLiteral("切换到「全部」查看所有调用");
    } else if (relay == FlightRelayState::offline) {
        title = QStringLiteral("中继已关闭");
        subtitle = QStringLiteral("启动中继后才会接收新的调用");
    } else {
        title = QStringLiteral("暂无通讯");
        subtitle = QStringLiteral("连接 AI 客户端后，这里会实时显示每一次调用");
    }
    emptyTitle->setText(title);
    emptySubtitle->setText(subtitle);
    // Out of sight the rows are placed once the events of a burst are in: a page of a hundred events taken in
    // one by one would otherwise move every row a hundred times.
    layoutPanel(placeNow, shownNow);
}

void FlightFeedPanel::refreshDurations()
{
    for (FeedRow* row : rowList)
        row->refreshDuration();
}

bool FlightFeedPanel::compact() const
{
    const QFontMetricsF metrics(kitFont(11.5, KitWeight::regular));
    double S = 110;
    for (const QString& title : kTabTitles)
        S += std::ceil(metrics.horizontalAdvance(title)) + 16;
    return width() < S + 2.0 * kTabTitles.size() + 56;
}

void FlightFeedPanel::layoutPanel(bool rows, bool shownNow)
{
    const double W = width();
    const double H = height();
    const bool isCompact = compact();
    const double h = isCompact ? 70 : 40;
    const bool headerMoved = header->height() != int(h);
    place(header, 0, 0, W, h);
    place(dot, 14, 16.5, 7, 7);
    place(heading, 29, 11, 64, 18);
    place(placementButton, std::max(W - 58, 0.0), 8, 50, 24);
    const QFontMetricsF metrics(kitFont(11.5, KitWeight::regular));
    if (isCompact) {
        double x = 10;
        for (FeedTab* tab : tabs) {
            const double w = std::ceil(metrics.horizontalAdvance(tab->text())) + 16;
            place(tab, x, 39, w, 24);
            x += w + 2;
        }
    } else {
        double x = W - 64;
        for (auto it = tabs.rbegin(); it != tabs.rend(); ++it) {
            const double w = std::ceil(metrics.horizontalAdvance((*it)->text())) + 16;
            x -= w;
            place(*it, x, 8, w, 24);
            x -= 2;
        }
    }
    const double t = connectionMessage ? 38 : nodeFilter ? 28 : 0;
    if (notice->isHidden() != (t == 0)) {
        notice->setHidden(t == 0);
        shownNow = shownNow || t != 0;
    }
    const double c = clearNode->isHidden() ? 0 : 70;
    place(notice, 14, h + 3, W - 28 - c, t - 4);
    place(clearNode, std::max(W - 80, 0.0), h + 2, 70, 23);
    place(scroll, 0, h + t, W, H - h - t);
    place(empty, 0, h + t, W, H - h - t);
    const double e = empty->height();
    const double w = empty->width();
    place(emptyTitle, 24, e / 2 - 22, w - 48, 20);
    place(emptySubtitle, 24, e / 2 + 4, w - 48, 20);

    const QSize content = scroll->maximumViewportSize();
    const int shown = int(std::count_if(rowList.begin(), rowList.end(), [](const FeedRow* row) { return !row->isHidden(); }));
    const double listHeight = std::max(double(content.height()), kRowHeight * shown);
    // The scroller is drawn over the rows: they keep the whole width whether the list scrolls or not.
    const QSize listSize{content.width(), int(listHeight)};
    if (list->size() != listSize) {
        list->resize(listSize);
        shownNow = true;
    }
    if (rows) {
        placeRows();
    } else if (!rowsPending) {
        rowsPending = true;
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    }
    if (headerMoved)
        update();  // the line under the header moves with it
    // Qt repaints a view it shows (and each view shown with it) on a posted event, which would paint the feed a
    // second time after the frame that showed it: taken now, that repaint is part of this frame's pass.
    if (shownNow)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
}

void FlightFeedPanel::placeRows()
{
    rowsPending = false;
    int i = 0;
    for (FeedRow* row : rowList) {
        if (row->isHidden())
            continue;
        place(row, 0, kRowHeight * i, list->width(), kRowHeight);
        ++i;
    }
}

void FlightFeedPanel::placeRowsIfPending()
{
    if (rowsPending)
        placeRows();
}

bool FlightFeedPanel::event(QEvent* event)
{
    // Come into sight meanwhile, the rows are placed with the rest on the next display frame.
    if (event->type() == QEvent::LayoutRequest && rowsPending) {
        if (link->viewCanBeSeen())
            link->requestFrame();
        else
            placeRows();
    }
    return QWidget::event(event);
}

void FlightFeedPanel::frame()
{
    applyChanges(true);
    placeRowsIfPending();
    const double now = clock.monotonicNow();
    bool flashing = false;
    for (FeedRow* row : rowList)
        flashing = row->stepFlash(now) || flashing;
    if (flashing)
        link->requestFrame();
    if (durationsDue) {
        durationsDue = false;
        refreshDurations();
    }
}

void FlightFeedPanel::resizeEvent(QResizeEvent*)
{
    layoutPanel();
}

void FlightFeedPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), resolved(this, FlightTheme::bg1));
    const QColor line = resolved(this, FlightTheme::border);
    // The panel's own edge all round, so it stands apart from the diagram and the bars it meets.
    painter.setPen(QPen(line, 1));
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.fillRect(QRectF(0, header->geometry().bottom(), width(), 1), line);
}
