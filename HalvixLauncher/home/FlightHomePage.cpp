#include "home/FlightHomePage.h"

#include <QComboBox>
#include <QPainter>
#include <QSettings>
#include <QTimer>

#include <algorithm>

#include "home/FlightBanner.h"
#include "home/FlightChecksPopover.h"
#include "home/FlightDevPanel.h"
#include "home/FlightHeaderBar.h"
#include "home/FlightSandboxControls.h"
#include "home/FlightNodeDrawer.h"
#include "home/FlightPlainButton.h"
#include "home/FlightStatusBar.h"
#include "kit/FlightToast.h"
#include "kit/KitColor.h"
#include "kit/KitFocusRing.h"
#include "kit/core/FlightTheme.h"
#include "relay/core/FlightNodeNames.h"
#include "topology/FlightTopology.h"
#include "topology/core/FlightHubLayout.h"

namespace {

void place(QWidget* view, const KitRect& frame)
{
    view->setGeometry(QRectF(frame.x, frame.y, std::max(frame.width, 0.0), std::max(frame.height, 0.0)).toRect());
}

} // namespace

FlightHomePage::FlightHomePage(Setup pageSetup, QWidget* parent)
    : QWidget(parent)
    , setup(std::move(pageSetup))
{
    header = new FlightHeaderBar(this);
    feed = new FlightFeedPanel(this, setup.environment.clock);
    statusBar = new FlightStatusBar(this);
    stage = new QWidget(this);
    // The diagram's ages and windows run on the page's clock, as the rows and phases do.
    FlightTopologyModel::Environment diagramTime;
    if (FlightClock* clock = setup.environment.clock)
        diagramTime.now = [clock] { return clock->wallNow(); };
    diagram = std::make_unique<FlightTopologyModel>(*setup.defaults, setup.sandboxPreview, std::move(diagramTime));
    topology = new FlightTopology(*diagram, *setup.defaults, stage);
    banner = new FlightBanner(nullptr, setup.environment.scheduler);
    banner->install(stage);
    toast = new FlightToast(nullptr, setup.environment.scheduler);
    toast->install(stage);
    drawer = new FlightNodeDrawer(diagram->drawer(), topology);
    drawer->hide();
    topology->setDrawerView(drawer);

    FlightHomeViews views;
    views.feed = feed;
    views.header = header;
    views.statusBar = statusBar;
    views.banner = banner;
    QPointer<FlightTopology> shown(topology);
    views.showDiagram = [shown] {
        if (shown)
            shown->show();
    };
    home = std::make_unique<FlightHome>(*diagram, std::move(views), setup.environment);
    home->setOwner(setup.owner);

    // Choosing a card or row in the diagram narrows the feed; clearing it there widens the feed again.
    diagram->onSelect = [this](const QString& kind, const QString& id, const QString& title) { select(kind, id, title); };
    diagram->onClear = [this] { clearSelection(); };
    feed->onClearNodeFilter = [this] { clearSelection(); };
    diagram->onDisconnectNode = [this](const QString&, const QString&) { toast->show(QStringLiteral("断开操作尚未接入")); };
    diagram->onDrawerChanged = [this] { syncDrawer(); };
    drawer->onClose = [this] { diagram->drawerClosePressed(); };
    drawer->onView = [this] { diagram->drawerViewPressed(); };
    drawer->onDisconnect = [this] { diagram->drawerDisconnectPressed(); };
    feed->onHighlightConversation = [this](const std::optional<QString>& id) { diagram->highlight(id); };

    auto* check = new FlightPlainButton(QStringLiteral("检查"), 12, FlightTheme::text2);
    check->setBox(FlightTheme::bg2, FlightTheme::borderStrong, 6);
    checkButton = check;
    header->setAccessory(checkButton);
    checkPopover = new FlightChecksPopover(setup.sandboxPreview, this);
    checkPopover->hide();
    checkPopover->onAction = [this](const QString& key) {
        if (setup.readinessAction)
            setup.readinessAction(key);
    };
    checkPopover->onPrivacyDetails = [this] {
        if (setup.privacyDetails)
            setup.privacyDetails();
    };
    connect(checkButton, &QAbstractButton::clicked, this, [this] { showChecks(checkButton); });

    if (setup.sandboxPreview) {
        sandboxControls = new FlightSandboxControls([this]() -> FlightTopologyService& { return home->topologyService(); }, this);
        sandboxControls->switchHistory = [this] {
            if (FlightHistoryController* history = setup.owner ? setup.owner->historyController() : nullptr)
                history->switchHistory(std::nullopt);
        };
        devPanel = new FlightDevPanel(sandboxControls->rateControl, sandboxControls->scenarioControl,
                                      sandboxControls->status, stage);
        devPanel->onResize = [this] { layoutPage(); };
    }
    syncFeedback();

    // An unknown stored value shows automatic and stays as it is.
    const QString stored = setup.defaults->value(kPlacementKey).toString();
    feed->placement = FlightFeedPanel::placementFromRawValue(stored).value_or(FlightFeedPanel::Placement::automatic);
    feed->onPlacementChange = [this](FlightFeedPanel::Placement placement) {
        setup.defaults->setValue(kPlacementKey, FlightFeedPanel::rawValue(placement));
        layoutPage();
    };

    // Nothing reaches the relay during construction: the first step comes with the first tick.
    metricTimer = new QTimer(this);
    metricTimer->setInterval(1000);
    connect(metricTimer, &QTimer::timeout, this, &FlightHomePage::metricTick);
    metricTimer->start();
    feedbackTimer = new QTimer(this);
    feedbackTimer->setInterval(1000);
    connect(feedbackTimer, &QTimer::timeout, this, &FlightHomePage::feedbackTick);
    feedbackTimer->start();
    if (sandboxControls)
        QTimer::singleShot(0, sandboxControls, &FlightSandboxControls::loadSandboxRate);
}

FlightHomePage::~FlightHomePage()
{
    metricTimer->stop();
    feedbackTimer->stop();
    // The model owns the relay client; dropping it aborts its requests before the views go.
    home.reset();
    // The diagram widget uses the diagram model to its end, and the model, a member, goes before the child widgets.
    delete topology;
}

void FlightHomePage::metricTick()
{
    home->updateMetrics();
    home->updateRelayState();
}

bool FlightHomePage::canBeSeen() const
{
    return window() && window()->isVisible() && isVisible();
}

void FlightHomePage::feedbackTick()
{
    syncFeedback();
    if (!setup.owner || !canBeSeen())
        return;
    if (setup.ownerUpdating && setup.ownerUpdating())
        return;
    home->topologyService().refresh();
}

void FlightHomePage::select(const QString& kind, const QString& id, const QString& title)
{
    QString shown = title;
    const FlightTopologySnapshot& snapshot = home->snapshot();
    if (kind == QLatin1String("account")) {
        const auto client = std::find_if(snapshot.clients.begin(), snapshot.clients.end(),
                                         [&](const FlightTopologyNode& node) { return node.id == id; });
        if (client != snapshot.clients.end())
            shown = ::accessibleName(*client);
    } else if (kind == QLatin1String("binding")) {
        const auto binding = std::find_if(snapshot.bindings.begin(), snapshot.bindings.end(),
                                          [&](const FlightBinding& b) { return b.id == id; });
        if (binding != snapshot.bindings.end()) {
            const auto machine = std::find_if(snapshot.machines.begin(), snapshot.machines.end(),
                                              [&](const FlightTopologyNode& node) { return node.id == binding->machineId; });
            if (machine != snapshot.machines.end())
                shown = binding->label + QStringLiteral(" @ ") + machine->name;
        }
    }
    selection = FlightFeedPanel::NodeFilter{kind, id, shown};
    feed->setNodeFilter(selection);
}

void FlightHomePage::layoutPage()
{
    using Placement = FlightFeedPanel::Placement;
    const std::optional<bool> feedOnRight = feed->placement == Placement::automatic
        ? std::nullopt
        : std::optional<bool>(feed->placement == Placement::right);
    const double diagramMinimum = flightDiagramMinimumHeight(
        flightLayoutBottomReserve(setup.sandboxPreview, devPanel ? std::optional<bool>(devPanel->expanded()) : std::nullopt));
    const FlightPageFrames frames = flightPageFrames(width(), height(), feedOnRight, diagramMinimum);
    place(header, frames.header);
    place(statusBar, frames.statusBar);
    place(stage, frames.stage);
    place(feed, frames.feed);
    topology->setGeometry(stage->rect());
    if (devPanel) {
        const QSize size = devPanel->expanded() ? FlightDevPanel::kExpanded : FlightDevPanel::kCollapsed;
        devPanel->setGeometry(12, std::max(stage->height() - size.height() - 12, 0), size.width(), size.height());
        devPanel->raise();
        diagram->setDevPanelExpanded(devPanel->expanded());
        topology->update();
    }
    syncDrawer();
}

FlightReadiness FlightHomePage::readinessNow() const
{
    FlightReadinessInputs inputs;
    if (setup.readiness) {
        if (auto known = setup.readiness())
            inputs = std::move(*known);
    }
    inputs.checks = lastChecks;
    return flightReadiness(inputs);
}

void FlightHomePage::update(const ReadinessChecks& checks)
{
    lastChecks = checks;
    diagram->updateLocal(std::vector<bool>(checks.begin(), checks.end()));
    const FlightReadiness readiness = readinessNow();
    checkButton->setText(readiness.checkTitle);
    checkButton->setAccessibleName(readiness.checkTitle);
    header->setAccessory(checkButton);
    checkPopover->apply(readiness);
}

void FlightHomePage::syncFeedback()
{
    if (!setup.owner)
        return;
    checkPopover->syncFeedback(readinessNow());
}

void FlightHomePage::showChecks(QWidget* anchor)
{
    const std::optional<FlightReadinessInputs> state = setup.readiness ? setup.readiness() : std::nullopt;
    if (setup.owner && state && state->backgroundState == QLatin1String("stopped")) {
        if (setup.confirmRestart)
            setup.confirmRestart();
        return;
    }
    checkPopover->showBelow(anchor);
}

void FlightHomePage::syncDrawer()
{
    const bool shown = !diagram->drawer().hidden;
    // The drawer is opened from the diagram: closed with the keyboard in it, it gives the keyboard back there,
    // to the card it showed.
    if (!shown && drawer->isVisible() && drawer->isAncestorOf(window()->focusWidget()))
        topology->setFocus(Qt::OtherFocusReason);
    if (shown) {
        const KitRect frame = flightDrawerFrame(topology->width(), topology->height());
        drawer->setGeometry(QRectF(frame.x, frame.y, frame.width, frame.height).toRect());
        drawer->raise();
    }
    const bool opening = shown && drawer->isHidden();
    drawer->setVisible(shown);
    drawer->refresh();
    // Opened by keys, the drawer takes the keyboard on its first control, so that the ring shows where it went;
    // opened by a click, it leaves the keyboard where it was.
    if (opening && KitFocusRing::keyboardInUse())
        drawer->closeButton->setFocus(Qt::OtherFocusReason);
}

void FlightHomePage::resizeEvent(QResizeEvent*)
{
    layoutPage();
}

void FlightHomePage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), resolved(this, FlightTheme::bg0));
}
