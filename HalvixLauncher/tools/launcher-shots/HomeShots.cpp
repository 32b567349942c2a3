// The flight home's views as a user sees them: the live feed in each phase, with a filter notice and its empty
// states; the header and status bars at three widths; the banner and the toast over a page; the page filled
// from the fake relay's diagram, alone and in the main window.
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QGridLayout>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>

#include "ShotView.h"
#include "TopologyScenario.h"
#include "home/FlightBanner.h"
#include "home/FlightChecksPopover.h"
#include "home/FlightFeedList.h"
#include "home/FlightFeedPanel.h"
#include "home/FlightHeaderBar.h"
#include "home/FlightHomePage.h"
#include "home/FlightPlainButton.h"
#include "home/FlightStatusBar.h"
#include "shell/HalvixLauncher.h"
#include "kit/FlightToast.h"
#include "kit/KitFocusRing.h"
#include "kit/core/FlightTheme.h"
#include "relay/core/FlightClock.h"
#include "relay/core/TopologyParser.h"
#include "topology/FlightTopology.h"

namespace {

// A fixed moment, so the shots do not change from run to run.
class ShotClock : public FlightClock {
public:
    double wallNow() const override { return 1772359200; }
    double monotonicNow() const override { return 1000; }
};

ShotClock& shotClock()
{
    static ShotClock clock;
    return clock;
}

FlightFeedItem feedCall(int index, const QString& phase, double ago, std::optional<double> durationMs = {},
                        std::optional<QString> failedAt = {}, double now = shotClock().wallNow())
{
    FlightFeedItem item;
    item.callId = QStringLiteral("call-%1").arg(index);
    item.ts = now - ago;
    item.startedAt = item.ts;
    item.tool = QStringList{"read_file", "run_command", "observe", "act", "screenshot", "search_code", "write_file",
                            "list_windows", "click"}[index % 9];
    item.phase = phase;
    item.failedAt = failedAt;
    item.durationMs = durationMs;
    item.clientName = index % 2 ? QStringLiteral("Claude Code") : QStringLiteral("Cursor");
    item.conversation = index % 3 ? QStringLiteral("重构登录流程") : QStringLiteral("修复构建脚本");
    item.machineName = QStringLiteral("林伟的 MacBook Pro");
    item.project = index % 2 ? QStringLiteral("halvix-web") : std::optional<QString>();
    item.bindingId = index % 2 ? QStringLiteral("b1") : QStringLiteral("b2");
    return item;
}

// `now`: the wall time of the feed's clock, which times the calls still running.
void fillPhases(FlightFeedPanel* panel, double now = shotClock().wallNow())
{
    const struct {
        const char* phase;
        double ago;
        std::optional<double> duration;
        std::optional<QString> failedAt;
    } calls[] = {
        {"received", 0.4, {}, {}},       {"dispatched", 1.2, {}, {}},  {"acked", 3, {}, {}},
        {"started", 6.5, {}, {}},        {"returned", 20, 842, {}},    {"delivered", 41, 1540, {}},
        {"error", 63, 2310, "machine"}, {"error", 80, 95, "relay"},   {"timeout", 120, 30000, {}},
        {"canceled", 200, 4100, {}},
    };
    int index = 0;
    for (const auto& call : calls) {
        FlightFeedItem item = feedCall(index++, QString::fromLatin1(call.phase), call.ago, call.duration, call.failedAt, now);
        panel->upsert(item, false);
    }
    // An event with markup in its relay texts shows them literally.
    FlightFeedItem markup = feedCall(index, QStringLiteral("started"), 0.2, {}, {}, now);
    markup.clientName = QStringLiteral("<b>client</b> & co");
    markup.tool = QStringLiteral("a_really_long_tool_name_that_the_relay_sent_without_any_limit_at_all");
    panel->upsert(markup, false);
}

FlightFeedPanel* feedPanel(QWidget* parent, int width, int height)
{
    auto* panel = new FlightFeedPanel(parent, &shotClock());
    panel->setFixedSize(width, height);
    panel->setRelay(FlightRelayState::connected);
    return panel;
}

Shot feedShot()
{
    auto* canvas = new ShotCanvas;
    auto* grid = new QGridLayout(canvas);
    grid->setContentsMargins(20, 20, 20, 20);
    grid->setSpacing(20);

    FlightFeedPanel* all = feedPanel(nullptr, 360, 620);
    fillPhases(all);
    grid->addWidget(labelled(QStringLiteral("all phases, connected"), all), 0, 0, 2, 1);

    FlightFeedPanel* filtered = feedPanel(nullptr, 360, 300);
    fillPhases(filtered);
    filtered->setNodeFilter(FlightFeedPanel::NodeFilter{QStringLiteral("binding"), QStringLiteral("b1"),
                                                        QStringLiteral("Claude Code → 林伟的 MacBook Pro")});
    filtered->selectFilter(2);
    grid->addWidget(labelled(QStringLiteral("异常 tab + node filter (compact 260 pt below)"), filtered), 0, 1);

    FlightFeedPanel* compact = feedPanel(nullptr, 260, 300);
    fillPhases(compact);
    compact->selectFilter(1);
    compact->setConnectionMessage(QStringLiteral("中继暂时不可达，正在重试；已显示的调用可能不是最新状态"));
    grid->addWidget(labelled(QStringLiteral("进行中 tab, connection notice, compact"), compact), 1, 1);

    const struct {
        const char* name;
        FlightRelayState relay;
        bool unpaired;
        std::optional<QString> message;
        bool rowsFilteredOut;
    } empties[] = {
        {"empty: connected", FlightRelayState::connected, false, {}, false},
        {"empty: relay offline", FlightRelayState::offline, false, {}, false},
        {"empty: unpaired", FlightRelayState::idle, true, {}, false},
        {"empty: connection message", FlightRelayState::reconnecting, false, QStringLiteral("本机凭据缺失，无法连接中继"), false},
        {"empty: all filtered out", FlightRelayState::connected, false, {}, true},
    };
    int column = 2;
    int row = 0;
    for (const auto& look : empties) {
        FlightFeedPanel* panel = feedPanel(nullptr, 340, 160);
        panel->setRelay(look.relay);
        panel->setUnpaired(look.unpaired);
        panel->setConnectionMessage(look.message);
        if (look.rowsFilteredOut) {
            panel->upsert(feedCall(1, QStringLiteral("delivered"), 3, 120), false);
            panel->selectFilter(2);
        }
        grid->addWidget(labelled(QString::fromLatin1(look.name), panel), row % 3, column + row / 3);
        ++row;
    }
    return {canvas};
}

// The feed's list with the keyboard: Tab onto it and two presses of Down put the ring on the third call.
Shot feedKeyboardShot()
{
    auto* canvas = new ShotCanvas;
    auto* layout = new QVBoxLayout(canvas);
    layout->setContentsMargins(20, 20, 20, 20);
    FlightFeedPanel* panel = feedPanel(nullptr, 360, 360);
    fillPhases(panel);
    layout->addWidget(labelled(QStringLiteral("the list one stop, the ring on the keyboard's row"), panel));
    Shot shot{canvas};
    shot.afterShow = [panel, canvas] {
        QApplication::setActiveWindow(canvas->window());
        KitFocusRing::setKeyboardInUse(true);
        panel->list->setFocus(Qt::TabFocusReason);
        pressKey(panel->list, Qt::Key_Down, 2);
    };
    return shot;
}

Shot barsShot()
{
    auto* canvas = new ShotCanvas;
    auto* layout = new QVBoxLayout(canvas);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(14);
    for (int width : {1180, 900, 560}) {
        auto* header = new FlightHeaderBar;
        header->setFixedSize(width, 64);
        header->setMachineName(QStringLiteral("林伟的 MacBook Pro"), QStringLiteral("relay.halvix.example"));
        header->update({3, 2, 4, 57, 1540});
        auto* check = new FlightPlainButton(QStringLiteral("检查 2 项"), 11.5, FlightTheme::warnText);
        check->setBox(FlightTheme::bg2, FlightTheme::borderStrong, 6);
        header->setAccessory(check);
        layout->addWidget(labelled(QStringLiteral("header %1 pt").arg(width), header));
    }
    auto* unknown = new FlightHeaderBar;
    unknown->setFixedSize(1180, 64);
    unknown->setMachineName(QStringLiteral("lin-mbp"), std::nullopt);
    layout->addWidget(labelled(QStringLiteral("header before the first numbers"), unknown));

    using Status = FlightStatusBarView::Status;
    const std::pair<const char*, Status> states[] = {
        {"status connected", Status{FlightRelayState::connected, 12.6, false, QStringLiteral("1.4.2 (812)"), QStringLiteral("relay.halvix.example"), {}}},
        {"status reconnecting, reduced motion", Status{FlightRelayState::reconnecting, 480, true, QStringLiteral("1.4.2 (812)"), QStringLiteral("relay.halvix.example"), {}}},
        {"status idle", Status{}},
        {"status with a message", Status{FlightRelayState::offline, {}, false, {}, {}, QStringLiteral("本机凭据缺失，无法连接中继")}},
    };
    for (const auto& [name, status] : states) {
        auto* bar = new FlightStatusBar;
        bar->setFixedSize(900, 28);
        bar->update(status);
        layout->addWidget(labelled(QString::fromLatin1(name), bar));
    }
    return {canvas};
}

Shot bannerToastShot()
{
    auto* canvas = new ShotCanvas;
    auto* grid = new QGridLayout(canvas);
    grid->setContentsMargins(20, 20, 20, 20);
    grid->setSpacing(20);
    struct Look {
        const char* name;
        QString message;
        FlightBannerStyle style;
        std::optional<QString> button;
        QString toast;
    };
    const Look looks[] = {
        {"warn banner with retry; toast", QStringLiteral("中继连接中断，正在重试"), FlightBannerStyle::warn,
         QStringLiteral("立即重试"), QStringLiteral("已复制配对码")},
        {"off banner without a button", QStringLiteral("中继已关闭，新的调用不会显示"), FlightBannerStyle::off, std::nullopt,
         QStringLiteral("已切换到底部")},
        {"long texts in a narrow page", QStringLiteral("中继返回了一段很长的说明文字，超过页面宽度时在末尾截断而不是换行或溢出"),
         FlightBannerStyle::warn, QStringLiteral("重试"), QStringLiteral("这是一条很长很长的提示文字，超过页面宽度时在末尾截断")},
    };
    int index = 0;
    for (const Look& look : looks) {
        auto* page = new ShotCanvas;
        page->setFixedSize(index == 2 ? 300 : 520, 220);
        auto* banner = new FlightBanner;
        banner->install(page);
        banner->show(look.message, look.style, look.button, {});
        auto* toast = new FlightToast;
        toast->install(page);
        toast->show(look.toast);
        grid->addWidget(labelled(QString::fromLatin1(look.name), page), index / 2, index % 2);
        ++index;
    }
    return {canvas};
}

// The page as the demo shows it: the fake relay's diagram, with calls in the feed.
void fillPage(FlightHomePage* page, double now = shotClock().wallNow())
{
    page->header->setMachineName(QStringLiteral("林伟的 MacBook Pro"), QStringLiteral("relay.halvix.example"));
    page->header->update({3, 2, 4, 57, 1540});
    page->statusBar->update({FlightRelayState::connected, 38.2, false, QStringLiteral("1.4.2 (812)"),
                             QStringLiteral("relay.halvix.example"), {}});
    page->feed->setRelay(FlightRelayState::connected);
    fillPhases(page->feed, now);
    // The diagram with the fake relay's cards, so the stage shows it filled.
    const QJsonObject document = scenarioTopology(QStringLiteral("diagram"));
    if (auto snapshot = parseTopologyDocument(document, document["selfMachineId"].toString(), 0))
        page->topology->model().setSnapshot(*snapshot);
}

// `drawerByKeys`: the drawer opened by keys, its close button with the keyboard.
Shot pageShot(int width, bool withDrawer = false, int height = 720, bool drawerByKeys = false)
{
    static QTemporaryDir defaultsDir;
    static QSettings defaults(defaultsDir.filePath(QStringLiteral("home.ini")), QSettings::IniFormat);
    FlightHomePage::Setup setup;
    setup.defaults = &defaults;
    setup.environment.clock = &shotClock();
    auto* page = new FlightHomePage(std::move(setup));
    page->resize(width, height);
    fillPage(page);
    if (withDrawer) {
        // The first machine's details, opened as its card menu does.
        return {page, [page, drawerByKeys] {
                    // The keyboard is shown where the page is the active window.
                    QApplication::setActiveWindow(page);
                    KitFocusRing::setKeyboardInUse(drawerByKeys);
                    for (const StarNode& node : page->topology->model().nodes()) {
                        if (!node.left && !node.isGroup) {
                            page->topology->performMenuItem({QString(), QStringLiteral("details"), node.id, QStringLiteral("right")});
                            break;
                        }
                    }
                }, true};
    }
    return {page, [page] { page->toast->show(QStringLiteral("已切换到自动位置")); }, true};
}

// The relay's trouble banner with its retry button over the diagram, as the page shows it while reconnecting.
Shot pageBannerShot(int width, int height)
{
    Shot shot = pageShot(width, false, height);
    auto* page = static_cast<FlightHomePage*>(shot.root);
    shot.afterShow = [page] {
        page->banner->show(QStringLiteral("网络中断 · 正在重连（第 2 次）· 调用状态待确认"), FlightBannerStyle::warn,
                           QStringLiteral("重试"), {});
    };
    return shot;
}

// The readiness popover open under the header's check button, drawn inside the page where the popup would
// cover it.
Shot pageChecksShot()
{
    Shot shot = pageShot(1100);
    auto* page = static_cast<FlightHomePage*>(shot.root);
    shot.afterShow = [page] {
        page->update({true, true, false, true, false});
        FlightChecksPopover* checks = page->checkPopover;
        checks->setWindowFlags(Qt::Widget);
        checks->setShadowed(true);
        const QRect anchor(page->checkButton->mapTo(page, QPoint(0, 0)), page->checkButton->size());
        checks->placeBelow(anchor, page->rect());
        checks->show();
        checks->raise();
    };
    return shot;
}

// The feed's 位置 ▾ menu opened over the page, by a click or by keys (then its checked item is highlighted).
Shot placementMenuShot(bool byKeys)
{
    Shot shot = pageShot(1100);
    auto* page = static_cast<FlightHomePage*>(shot.root);
    shot.afterShow = [page, byKeys] {
        QApplication::setActiveWindow(page);
        KitFocusRing::setKeyboardInUse(byKeys);
        QAbstractButton* button = page->feed->placementButton;
        button->click();
        if (auto* menu = page->feed->findChild<QMenu*>()) {
            // The offscreen screen is narrower than the page and pushed the pop-up into it: it goes back under
            // the button, as far right as the page's edge lets the whole menu show.
            const QPoint below = button->mapTo(page, QPoint(0, button->height()));
            menu->move(page->mapToGlobal(QPoint(std::min(below.x(), page->width() - menu->width()), below.y())));
            layMenuOver(page, menu);
        }
    };
    return shot;
}

// The page worked by the keyboard: Tab gave the diagram the keyboard and the keys moved it (the ring shows once a
// key was pressed).
Shot pageKeyboardShot(std::vector<int> keys)
{
    Shot shot = pageShot(1100);
    auto* page = static_cast<FlightHomePage*>(shot.root);
    shot.afterShow = [page, keys] {
        QApplication::setActiveWindow(page);
        page->topology->setFocus(Qt::TabFocusReason);
        for (int key : keys)
            pressKey(page->topology, key);
    };
    return shot;
}

// The main window on 这台 Mac (920 x 760 unless the tool is told a window size), the relay connected: the hub's
// rate line under the diagram, the cards of both columns and the feed below (or, chosen, on the right).
Shot windowShot(bool feedRight)
{
    LauncherEnvironment environment =
        shotEnvironment(feedRight ? QStringLiteral("home-window-feed-right.ini") : QStringLiteral("home-window.ini"));
    if (feedRight)
        environment.defaults->setValue(FlightHomePage::kPlacementKey, FlightFeedPanel::rawValue(FlightFeedPanel::Placement::right));
    auto* launcher = launchedShotLauncher(std::move(environment));
    if (auto* page = qobject_cast<FlightHomePage*>(launcher->flightHomeView())) {
        // The window's page runs on the system clock.
        fillPage(page, FlightClock::system().wallNow());
        page->topology->setRelayState(FlightRelayState::connected);
    }
    return {launcher->window(), {}, true};
}

} // namespace

QList<ShotView> homeViews()
{
    return {
        {QStringLiteral("home-feed"), QStringLiteral("the live feed: every phase, tabs and a node filter, a connection notice, its empty states"), feedShot},
        {QStringLiteral("home-feed-keyboard"), QStringLiteral("the live feed's list with the keyboard on its third row"), feedKeyboardShot},
        {QStringLiteral("home-bars"), QStringLiteral("the flight home's header at three widths and its status bar"), barsShot},
        {QStringLiteral("home-page"), QStringLiteral("the flight home page 1,100 pt wide: the feed on the right"), [] { return pageShot(1100); }},
        {QStringLiteral("home-page-900"), QStringLiteral("the flight home page 900 pt wide: the feed at the bottom"), [] { return pageShot(900); }},
        {QStringLiteral("home-drawer-page"), QStringLiteral("the flight home page with a machine's node drawer open over the diagram"), [] { return pageShot(1100, true); }},
        {QStringLiteral("home-drawer-keys"), QStringLiteral("the node drawer opened by keys: the ring round its close button"), [] { return pageShot(1100, true, 720, true); }},
        {QStringLiteral("home-placement-menu"), QStringLiteral("the feed's 位置 ▾ menu opened by a click: a tick beside the chosen placement"), [] { return placementMenuShot(false); }},
        {QStringLiteral("home-placement-menu-keys"), QStringLiteral("the feed's 位置 ▾ menu opened by keys: the chosen placement highlighted"), [] { return placementMenuShot(true); }},
        {QStringLiteral("home-banner-toast"), QStringLiteral("the banner (warn, off, long) and the toast over a page"), bannerToastShot},
        {QStringLiteral("home-page-banner"), QStringLiteral("the flight home page 1,100 pt wide with the reconnecting banner over the diagram"), [] { return pageBannerShot(1100, 720); }},
        {QStringLiteral("home-page-banner-narrow"), QStringLiteral("the narrowest flight home page (520 x 560) with the reconnecting banner over the diagram and its captions"), [] { return pageBannerShot(520, 560); }},
        {QStringLiteral("home-window"), QStringLiteral("main window on 这台 Mac, the relay connected: diagram, hub rate line, cards and feed"), [] { return windowShot(false); }},
        {QStringLiteral("home-window-feed-right"), QStringLiteral("main window on 这台 Mac, the relay connected, the feed placed on the right"), [] { return windowShot(true); }},
        {QStringLiteral("home-diagram-keyboard"), QStringLiteral("the flight home page with the diagram worked by the keyboard: the ring on the second client card"),
         [] { return pageKeyboardShot({Qt::Key_Down}); }},
        {QStringLiteral("home-diagram-keyboard-row"), QStringLiteral("the diagram worked by the keyboard: the first client opened by Return, the ring on its second conversation"),
         [] { return pageKeyboardShot({Qt::Key_Return, Qt::Key_Down, Qt::Key_Down}); }},
        {QStringLiteral("home-page-checks"), QStringLiteral("the flight home page with the readiness popover open under the check button"), pageChecksShot},
    };
}
