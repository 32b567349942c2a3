// The flight home's node drawer, development panel and readiness popover.
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QScrollArea>
#include <QScrollBar>

#include "ShotView.h"
#include "home/FlightChecksPopover.h"
#include "home/FlightDevPanel.h"
#include "home/FlightNodeDrawer.h"
#include "home/FlightSandboxControls.h"
#include "kit/core/FlightTheme.h"
#include "relay/core/FlightTopologyService.h"

namespace {

FlightNodeDrawerContent drawerContent(bool machine, int children)
{
    FlightNodeDrawerContent c;
    c.kind = machine ? QStringLiteral("机器") : QStringLiteral("AI 客户端");
    c.id = machine ? QStringLiteral("m-7f3a9c2e-build-mac") : QStringLiteral("c-claude-code-01");
    c.name = machine ? QStringLiteral("林伟的 MacBook Pro") : QStringLiteral("Claude Code");
    c.subtitle = machine ? QStringLiteral("macOS 15.2 · arm64") : QStringLiteral("lin.wei@example.com");
    c.status = machine ? QStringLiteral("在线 · 2 个项目运行中") : QStringLiteral("调用中");
    c.statusColor = machine ? FlightTheme::ok : FlightTheme::accent;
    c.inflight = machine ? 2 : 1;
    c.onlineSeconds = machine ? 4520 : 312;
    c.observedCalls = machine ? 128 : 17;
    for (int i = 0; i < children; ++i)
        c.children << (machine ? QStringLiteral("halvix-web-%1").arg(i + 1) : QStringLiteral("重构登录流程 · 第 %1 轮").arg(i + 1));
    return c;
}

Shot drawerShot()
{
    // The states live as long as the tool runs: the drawers keep references to them.
    static std::vector<std::unique_ptr<FlightTopologyModel::Drawer>> states;
    auto* canvas = new ShotCanvas;
    auto* row = new QHBoxLayout(canvas);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(24);
    const auto add = [&](const QString& name, std::optional<FlightNodeDrawerContent> content, double scroll) {
        auto state = std::make_unique<FlightTopologyModel::Drawer>();
        state->hidden = false;
        state->content = std::move(content);
        state->childScroll = scroll;
        auto* drawer = new FlightNodeDrawer(*state);
        states.push_back(std::move(state));
        drawer->setFixedSize(262, 400);
        auto* room = new QWidget;
        room->setFixedSize(290, 440);
        drawer->setParent(room);
        drawer->move(14, 6);
        row->addWidget(labelled(name, room));
    };
    add(QStringLiteral("machine, 10 projects, scrolled 40"), drawerContent(true, 10), 40);
    FlightNodeDrawerContent client = drawerContent(false, 2);
    client.status = QStringLiteral("连接状态待确认：中继返回了一段非常长的状态文字，超出卡片宽度");
    client.statusColor = FlightTheme::warn;
    add(QStringLiteral("client, 2 conversations, long status"), client, 0);
    add(QStringLiteral("no content"), std::nullopt, 0);
    return {canvas};
}

// A panel with its own controls; only the given replies reach it (nothing is sent).
QWidget* devPanel(const std::optional<QJsonObject>& reply, int status, bool expanded)
{
    auto* stage = new QWidget;
    stage->setFixedSize(340, 170);
    auto* controls = new FlightSandboxControls([]() -> FlightTopologyService& { std::abort(); }, stage);
    auto* panel = new FlightDevPanel(controls->rateControl, controls->scenarioControl, controls->status, stage);
    controls->finishSandboxRate(reply, status);
    if (expanded)
        panel->togglePanel();
    const QSize size = expanded ? FlightDevPanel::kExpanded : FlightDevPanel::kCollapsed;
    panel->setGeometry(12, stage->height() - size.height() - 12, size.width(), size.height());
    return stage;
}

Shot devPanelShot()
{
    auto* canvas = new ShotCanvas;
    auto* grid = new QGridLayout(canvas);
    grid->setContentsMargins(20, 20, 20, 20);
    grid->setSpacing(20);
    const QJsonObject state{{"rate", "normal"},
                            {"scenarios", QJsonArray{QJsonObject{{"id", "calm"}, {"label", "平稳办公"}},
                                                     QJsonObject{{"id", "storm"}, {"label", "高峰突发"}}}},
                            {"scenario", "storm"}};
    QJsonObject paused = state;
    paused.insert("rate", "paused");
    grid->addWidget(labelled(QStringLiteral("collapsed"), devPanel(state, 200, false)), 0, 0);
    grid->addWidget(labelled(QStringLiteral("expanded, confirmed"), devPanel(state, 200, true)), 0, 1);
    grid->addWidget(labelled(QStringLiteral("paused"), devPanel(paused, 200, true)), 1, 0);
    grid->addWidget(labelled(QStringLiteral("server unavailable"), devPanel(std::nullopt, 0, true)), 1, 1);
    return {canvas};
}

FlightReadinessInputs sampleReadiness()
{
    FlightReadinessInputs in;
    in.checks = {true, true, false, true, false};
    in.backgroundState = "running";
    in.permissions.applicationPermissions = {{"accessibility", true}, {"screenCapture", true}};
    in.permissions.desktopPermissions = {{"accessibility", true}};
    in.permissions.documentsGranted = false;
    in.permissions.desktopCapability = true;
    in.settings.checkingPermissions = true;
    in.settings.toolPrivacyEnabled = false;
    in.settings.chromeExtensionConnected = true;
    in.xcodeBadge = QStringLiteral("已安装");
    in.mobileViewerEnabled = {{"xcode", true}, {"ios", false}, {"android", true}};
    in.pairingAccountState = "PAIRED";
    in.updateSummary = QStringLiteral("1.4.2 已是最新");
    in.privacyFeedback = {QStringLiteral("脱敏设置已保存，后台重启后生效。"), false};
    in.mobileFeedback = {QStringLiteral("未找到 Android SDK：请在设置中指定 ANDROID_HOME，或安装 Android Studio 后重新检查。"), false};
    in.operationFeedback = {QStringLiteral("后台已重启（12:04）。"), false};
    return in;
}

// `shadowed`: as a display with a compositing manager shows it; else shaped to its body and arrow.
QWidget* popover(bool sandbox, bool scrolledToEnd, bool shadowed)
{
    auto* checks = new FlightChecksPopover(sandbox);
    checks->setWindowFlags(Qt::Widget);
    checks->setShadowed(shadowed);
    // Where the header's check button sits over its right end.
    checks->pointArrowAt(checks->bodyRect().right() - 40);
    checks->apply(flightReadiness(sampleReadiness()));
    checks->setFixedSize(checks->size());
    if (scrolledToEnd) {
        QScrollArea* scroll = checks->findChild<QScrollArea*>();
        checks->ensurePolished();
        scroll->widget()->adjustSize();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    }
    return checks;
}

Shot checksShot()
{
    auto* canvas = new ShotCanvas;
    auto* row = new QHBoxLayout(canvas);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(24);
    row->addWidget(labelled(QStringLiteral("top (a check running), with its shadow"), popover(false, false, true)));
    auto* end = popover(true, true, false);
    row->addWidget(labelled(QStringLiteral("scrolled to the end, sandbox client, shaped (no compositor)"), end));
    return {canvas, [end] {
                QScrollArea* scroll = end->findChild<QScrollArea*>();
                scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            }};
}

} // namespace

QList<ShotView> homePanelViews()
{
    return {
        {QStringLiteral("home-drawer"), QStringLiteral("the node drawer: a machine with a scrolled list, a client with a long status, no content"), drawerShot},
        {QStringLiteral("home-dev-panel"), QStringLiteral("the sandbox client's development panel: collapsed, confirmed, paused, unavailable"), devPanelShot},
        {QStringLiteral("home-checks"), QStringLiteral("the readiness popover at its top with its shadow, and scrolled to its end shaped as without a compositor"), checksShot},
    };
}
