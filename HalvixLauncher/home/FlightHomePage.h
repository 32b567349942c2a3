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

class FlightBanner;
class FlightHeaderBar;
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
    };

    static inline const QString kPlacementKey = QStringLiteral("home.feedPlacement");
    static constexpr double kHeaderHeight = 64;
    static constexpr double kStatusHeight = 28;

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
    QAbstractButton* checkButton;

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void layoutPage();
    bool canBeSeen() const;

    Setup setup;
    std::unique_ptr<FlightTopologyModel> diagram;
    std::unique_ptr<FlightHome> home;
    QTimer* metricTimer;
    QTimer* feedbackTimer;
};
