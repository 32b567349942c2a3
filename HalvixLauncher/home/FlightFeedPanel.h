#pragma once
// The flight home's live call feed: newest call first, one row per call kept current through its phases,
// three filter tabs, an optional node filter from the diagram, a placement menu and empty states that say
// why nothing shows. Rows are 50 points high and laid out by hand.
//
// While the feed can be seen, what changes it (calls taken in, filters, the notice, the relay state) only
// waits for its next display frame, which makes all of it at once: the feed paints once a frame at most, with
// the diagram, and not at all in a frame where nothing of it changed. Out of sight changes are made at once
// (nothing paints then) and the display clock is left asleep.
#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "home/core/FlightHomeViews.h"
#include "kit/FlippedView.h"
#include "kit/core/DynamicColor.h"

class DisplayLink;
class FlightClock;
class FlightFeedList;
class FlightRelayDot;
class ViewSight;
class KitLabel;
class QScrollArea;
class WrappingLabel;
class QTimer;

// An empty flipped container: the feed's header strip, row list and empty-state box.
using FeedCanvas = FlippedView;

class FeedTab : public QAbstractButton {
    Q_OBJECT
public:
    FeedTab(const QString& title, int tag, QWidget* parent = nullptr);
    int tag() const { return index; }
    bool selected = false;
    bool hovered = false;
    void refresh() { update(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    int index;
};

class FeedRow : public QWidget {
    Q_OBJECT
public:
    FeedRow(const FlightFeedItem& item, bool animated, FlightClock& clock, QWidget* parent = nullptr);
    void update(const FlightFeedItem& item, bool animated);
    void refreshDuration();
    const FlightFeedItem& item() const { return current; }

    // Told when the row gains (true) or loses (false) the pointer or the feed list's keyboard.
    std::function<void(bool)> hover;
    // What Escape does while the row has the list's keyboard.
    std::function<void()> onEscape;
    KitLabel* time;
    KitLabel* tool;
    KitLabel* phase;
    KitLabel* route;
    KitLabel* duration;
    // The update flash: the wash's alpha now (0 to 255) and when the flash started.
    int flashAlpha = 0;
    std::optional<double> flashStarted;
    // Moves the flash on to monotonic time `now`, repainting only when its wash changed; false once it is over.
    bool stepFlash(double now);

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    QString durationText() const;
    void layoutLabels();
    void layoutDurationAndRoute();
    FlightFeedItem current;
    FlightClock& clock;
    QWidget* dot;
    std::optional<DynColor> dotColor;  // the phase colour the dot shows
};

// The route text of a row: who called, what, where ("—" when nothing is known).
QString feedRouteText(const FlightFeedItem& item);

class FlightFeedPanel : public QWidget, public FlightFeedView {
    Q_OBJECT
public:
    enum class Placement { automatic, right, bottom };
    static QString rawValue(Placement placement);
    static std::optional<Placement> placementFromRawValue(const QString& raw);

    struct NodeFilter {
        QString kind, id, label;
    };

    static constexpr int kMaxRows = 60;
    static constexpr double kRowHeight = 50;

    explicit FlightFeedPanel(QWidget* parent = nullptr, FlightClock* clock = nullptr);
    ~FlightFeedPanel() override;

    // FlightFeedView
    void upsert(const FlightFeedItem& item, bool animated) override;
    void clear() override;
    void setUnpaired(bool unpaired) override;
    void setRelay(FlightRelayState state) override;
    void setConnectionMessage(const std::optional<QString>& message) override;
    void clearNodeFilter() override { setNodeFilter(std::nullopt); }
    // Re-applies filters, the notice and the empty state on the next display frame.
    void refreshList() override;

    void setNodeFilter(const std::optional<NodeFilter>& filter);
    void selectFilter(int tag);
    void selectPlacement(const QString& raw);
    // The 0.4 s duration pass over every row, hidden ones included.
    void refreshDurations();
    bool compact() const;

    Placement placement = Placement::automatic;
    std::function<void(Placement)> onPlacementChange;
    std::function<void()> onClearNodeFilter;
    std::function<void(const std::optional<QString>&)> onHighlightConversation;

    // What tests and previews read.
    const std::vector<FeedRow*>& rows() const { return rowList; }
    std::vector<FeedRow*> visibleRows() const;
    KitLabel* emptyTitle;
    KitLabel* emptySubtitle;
    WrappingLabel* notice;
    QAbstractButton* clearNode;
    QAbstractButton* placementButton;
    std::vector<FeedTab*> tabs;
    FeedCanvas* header;
    QScrollArea* scroll;
    FlightFeedList* list;
    FeedCanvas* empty;
    int filter = 0;

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent* event) override;

private:
    // Something of the feed changed: in sight it is shown on the next display frame, out of sight made now.
    void changed();
    // Takes in the waiting calls and re-applies the list; rows are placed now, or (`placeNow` false) once the
    // events of a burst are in.
    void applyChanges(bool placeNow);
    void takeIn(const FlightFeedItem& item, bool animated);
    void applyList(bool placeNow);
    // Places the header, notice, list and empty state; the rows too unless `rows` is false (then later).
    // `shownNow`: views were shown since the last placing.
    void layoutPanel(bool rows = true, bool shownNow = false);
    void placeRows();
    void placeRowsIfPending();
    // One display frame: waiting changes are made, flashes move on and a due duration pass runs.
    void frame();
    void showPlacementMenu();
    bool passes(const FeedRow* row) const;
    // The rows on show, top to bottom.
    std::vector<FeedRow*> shownRows() const;

    FlightClock& clock;
    FlightRelayDot* dot;
    KitLabel* heading;
    std::vector<FeedRow*> rowList;
    FlightRelayState relay = FlightRelayState::idle;
    bool unpaired = false;
    std::optional<NodeFilter> nodeFilter;
    std::optional<QString> connectionMessage;
    QTimer* timer;
    DisplayLink* link;
    ViewSight* sight;
    // Calls taken in since the feed last changed on screen, in order.
    std::vector<std::pair<FlightFeedItem, bool>> intake;
    bool listChanged = false;  // filters, notice or empty state wait to be re-applied
    bool tabsChanged = false;  // the selected tab's look waits to be shown
    std::optional<FlightRelayState> relayShown;  // the relay state the header dot shows
    bool rowsPending = false;  // rows wait to be placed
    bool durationsDue = false;  // the duration timer fired; the pass runs on the next frame
};
