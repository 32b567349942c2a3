#pragma once
// The flight home page: header with the check button, the stage holding the topology diagram, the banner and
// the toast, the live feed on the right or at the bottom, and the status bar. It owns the page's model and
// its relay client, and drives them with two 1 s timers: numbers and relay state, and the relay step (only
// while the page can be seen and the application runs no operation).
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "home/FlightFeedPanel.h"
#include "home/core/FlightHome.h"
#include "home/core/FlightPageGeometry.h"
#include "home/core/FlightReadiness.h"

class FlightBanner;
class FlightChecksPopover;
class FlightDevPanel;
class FlightSandboxControls;
class FlightHeaderBar;
class FlightNodeDrawer;
class FlightStatusBar;
class FlightToast;
class FlightTopology;
class QAbstractButton;
class QSettings;
class QTimer;

class FlightHomePage : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        FlightHomeOwner* owner = nullptr;
        // Where "home.feedPlacement" lives.
        QSettings* defaults = nullptr;
        // The application runs an update or lifecycle operation: the relay waits.
        std::function<bool()> ownerUpdating;
        FlightHomeEnvironment environment;
        bool sandboxPreview = false;
        // The application's state the readiness rows mirror (absent: nothing is known yet).
        std::function<std::optional<FlightReadinessInputs>()> readiness;
        // A readiness row's action by key, the redaction row's title, and the restart question.
        std::function<void(const QString& key)> readinessAction;
        std::function<void()> privacyDetails;
        std::function<void()> confirmRestart;
    };

    static inline const QString kPlacementKey = QStringLiteral("home.feedPlacement");
    static constexpr double kHeaderHeight = kFlightHeaderHeight;
    static constexpr double kStatusHeight = kFlightStatusHeight;

    explicit FlightHomePage(Setup setup, QWidget* parent = nullptr);
    ~FlightHomePage() override;

    FlightHome& model() { return *home; }
    FlightTopologyService& topologyService() { return home->topologyService(); }
    // Narrows the feed to a diagram node, titled by the snapshot where it knows the node.
    void select(const QString& kind, const QString& id, const QString& title);
    void clearSelection()
    {
        selection.reset();
        home->clearSelection();
    }
    void setAccountLabel(const std::optional<QString>& label) { home->setAccountLabel(label); }
    // The readiness rows, the check button and the local machine of the diagram.
    void update(const ReadinessChecks& checks);
    // The update row and the feedback lines (every second and with each update).
    void syncFeedback();
    // Asks for a restart while the background is stopped, else opens the readiness popover below `anchor`.
    void showChecks(QWidget* anchor);
    // The timers' work, also for tests that step them.
    void metricTick();
    void feedbackTick();
    std::optional<FlightFeedPanel::NodeFilter> selection;

    FlightHeaderBar* header;
    FlightFeedPanel* feed;
    FlightStatusBar* statusBar;
    QWidget* stage;
    FlightTopology* topology;
    FlightBanner* banner;
    FlightToast* toast;
    FlightNodeDrawer* drawer;
    QAbstractButton* checkButton;
    FlightChecksPopover* checkPopover;
    // The sandbox client's development panel and its controls (none elsewhere).
    FlightDevPanel* devPanel = nullptr;
    FlightSandboxControls* sandboxControls = nullptr;

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void layoutPage();
    // Shows, places and redraws the node drawer as the diagram model holds it.
    void syncDrawer();
    FlightReadiness readinessNow() const;
    bool canBeSeen() const;

    Setup setup;
    std::unique_ptr<FlightTopologyModel> diagram;
    std::unique_ptr<FlightHome> home;
    ReadinessChecks lastChecks{};
    QTimer* metricTimer;
    QTimer* feedbackTimer;
};
