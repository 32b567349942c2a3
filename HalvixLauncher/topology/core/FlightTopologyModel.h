#pragma once
// The model side of the topology diagram: the current relay snapshot and what each change of it sets off,
// the cards built from it in the user's order, the statistics of this observation period (online time,
// observed calls, recent folder writes, calls in flight), the node drawer's content, hover, focus and
// scrolling, the layout, and the call animation with its frame step. The widget draws what it holds and
// forwards pointer, timer and visibility changes to it.
#include <QHash>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "relay/core/FlightTopologySnapshot.h"
#include "shell/core/FlightRelayState.h"
#include "topology/core/FlightHubLayout.h"
#include "topology/core/FlightNodeDrawerContent.h"
#include "topology/core/FlightPacketEngine.h"
#include "topology/core/ObservedCallCounter.h"
#include "topology/core/StarNode.h"

class FlightTopologyModel {
 public:
  // Everything the model reads from outside; each defaults to the real source.
  struct Environment {
    std::function<double()> mediaTime;  // monotonic seconds
    std::function<FlightTime()> now;  // wall clock, seconds since the epoch
    std::function<double()> random;  // uniform in [0, 1)
    std::function<bool()> motionAllowed;
    std::function<bool()> animationVisible;  // whether the diagram can be seen; false without a view
    std::function<QString()> hostName;  // this Mac's name before the relay has answered
  };

  struct Drawer {
    bool hidden = true;
    std::optional<FlightNodeDrawerContent> content;
    double childScroll = 0;
  };

  struct LivePhase {
    QString phase;
    FlightTime at = 0;
    FlightTime touched = 0;  // wall clock of the last store
  };

  // Statistics keys: "account:<id>" for a client, "machine:<id>" for a machine.
  static QString statisticsKey(const StarNode& node);

  static constexpr double kWriteWindow = 8;  // seconds a completed folder write counts as recent
  static constexpr double kLivePhaseLife = 300;  // untouched live phases kept without "calls" in snapshots
  static constexpr qsizetype kMaxLivePhases = 8192;
  static inline const QString kLeftOrderKey = QStringLiteral("home.topology.leftOrder");
  static inline const QString kRightOrderKey = QStringLiteral("home.topology.rightOrder");

  // Reads the saved card orders from `defaults`. `sandboxPreview`: the sandbox client, whose development
  // panel takes room below the cards.
  explicit FlightTopologyModel(const QSettings& defaults, bool sandboxPreview = false, Environment environment = {});
  FlightTopologyModel(const FlightTopologyModel&) = delete;
  FlightTopologyModel& operator=(const FlightTopologyModel&) = delete;

  // Callbacks to the page. Kinds: "account" (a client), "machine", and for rows of an open card
  // "conversation" or "binding". onSelectNode is the interaction's hook when a card opens.
  std::function<void(const QString& kind, const QString& id, const QString& title)> onSelect;
  std::function<void()> onClear;
  std::function<void(const QString& kind, const QString& id)> onSelectNode;
  std::function<void(const QString& kind, const QString& id)> onDisconnectNode;
  // Callbacks to the view.
  std::function<void()> onSnapshotChanged;  // at the start of every snapshot change
  std::function<void()> onNeedsDisplay;
  std::function<void()> onDrawerChanged;  // content, visibility or scroll of the drawer changed

  // The current relay snapshot; every assignment runs the change steps.
  const FlightTopologySnapshot& snapshot() const { return snapshot_; }
  void setSnapshot(FlightTopologySnapshot snapshot);

  // The readiness flags; without a relay picture this Mac is shown as a placeholder machine.
  void updateLocal(const std::vector<bool>& checks);
  const std::vector<bool>& checks() const { return checks_; }
  // Hover the client of a conversation (from the feed), or nothing.
  void highlight(const std::optional<QString>& conversationId);
  // A background program of a conversation changed state.
  void backgroundChanged(const QString& id, const QString& conversationId, const QString& state);
  // A successful write into a folder binding; counted for 8 s, once per call.
  void recordCompletedWrite(const QString& bindingId, const QString& callId, FlightTime at);

  // The cards: clients in the user's left order, then machines in the right order.
  std::vector<StarNode> nodes() const;
  void updateObservedStats();
  std::optional<double> observedOnline(const QString& key) const;
  int observedCallCount(const QString& key) const { return observedCalls_.count(key); }
  qsizetype observedCallMemory() const { return observedCalls_.rememberedCount(); }
  int recentWriteCount(const QString& bindingId) const;
  int activeCallCount() const;
  void refreshDrawer();
  QString drawerAccessibilityLabel() const;

  // The relay state shown by the hub: statistics and drawer follow it, and the traffic goes while the
  // relay is away.
  FlightRelayState relayState() const { return relayState_; }
  void setRelayState(FlightRelayState state);
  // Motion was switched off or on: packets in flight end as flashes at both of their ends.
  void motionChanged();

  // One phase event of a call from the event intake (times already on the local clock). Calls with empty
  // conversation and binding ids only count towards the event rate and the live phases.
  void receive(const QString& conversationId, const QString& bindingId, const QString& kind, const QString& phase,
               const std::optional<QString>& failedAt, const QString& reactionTarget, const QString& callId,
               std::optional<bool> successful, std::optional<FlightTime> eventTime);
  // The view that shows the model answers whether it can be seen (the model is made before its view).
  void setAnimationVisibility(std::function<bool()> visible) { env_.animationVisible = std::move(visible); }
  bool animationVisible() const { return env_.animationVisible(); }
  double mediaNow() const { return env_.mediaTime(); }
  bool motionAllowed() const { return env_.motionAllowed(); }
  // The 60 Hz frame step; `visible` is whether the diagram can be seen now.
  void tick(bool visible);
  // Whether frame steps change the picture by themselves: motion, an open drawer (its figures tick), or an effect
  // that fades or travels. When they do not, the picture stands still until the model changes (which requests
  // display) or until nextStillChange.
  bool animating() const;
  // Whether the only motion is the hub's slow turn, its idle ripples and the cards' breathing status dots: a
  // fraction of a pixel a display frame, which looks the same drawn at half the display rate.
  bool onlyAmbientMotion() const;
  // While the picture stands still: the media time at which it next changes without being told (an event leaves
  // the rate's five seconds, a folder write stops being recent, a new local day starts), or none.
  std::optional<double> nextStillChange() const;

  // Layout: the view's size and, in the sandbox client, whether its development panel is expanded (absent
  // without a panel).
  void setViewSize(double width, double height);
  void setDevPanelExpanded(std::optional<bool> expanded) { devPanelExpanded_ = expanded; }
  FlightLayout positioned() const;
  double focusAlpha(const QString& id) const;
  // The same at media time `now` (a drawing takes one moment for all of its cards).
  double focusAlpha(const QString& id, double now) const;
  KitRect drawerFrame() const { return flightDrawerFrame(width_, height_); }
  // Scrolls the column under x by the wheel's vertical delta, within its range.
  void scrollWheel(double x, double deltaY);

  // Hover, selection, focus and the saved orders (the interaction writes them).
  const std::optional<QString>& hovered() const { return hovered_; }
  const std::optional<QString>& previousHover() const { return previousHover_; }
  double hoverChangedAt() const { return hoverChangedAt_; }
  void setHovered(const std::optional<QString>& id);
  std::optional<StarNode> selected;
  std::optional<QString> focusedLeft;
  std::optional<QString> focusedRight;
  QStringList leftOrder;
  QStringList rightOrder;
  double leftScroll = 0;
  double rightScroll = 0;

  // The drawer's buttons.
  void drawerClosePressed();
  void drawerViewPressed();
  void drawerDisconnectPressed();
  const Drawer& drawer() const { return drawer_; }
  Drawer& drawer() { return drawer_; }

  // Read by the drawing.
  const FlightPacketEngine& animation() const { return engine_; }
  FlightPacketEngine& animation() { return engine_; }
  const QHash<QString, LivePhase>& liveCallPhases() const { return liveCallPhases_; }
  FlightTime observationStarted() const { return observationStarted_; }
  bool sandboxPreview() const { return sandboxPreview_; }

 private:
  void requestDisplay() const;
  void observeCall(const QString& callId, const QString& clientId, const QString& machineId);
  void pruneLivePhases(FlightTime now);
  FlightPacketEngine::Context animationContext(double mediaNow) const;
  QString selectedKind() const;
  // The snapshot's first conversation or binding with an id (absent when there is none).
  const FlightConversation* conversation(const QString& id) const;
  const FlightBinding* binding(const QString& id) const;

  Environment env_;
  const bool sandboxPreview_;
  const FlightTime observationStarted_;
  FlightTopologySnapshot snapshot_;
  std::vector<bool> checks_;
  FlightRelayState relayState_ = FlightRelayState::idle;

  QHash<QString, FlightTime> onlineStarted_;
  QHash<QString, double> onlineElapsed_;
  ObservedCallCounter observedCalls_;
  struct WriteCompletion {
    QString call;
    FlightTime at = 0;
  };
  QHash<QString, std::vector<WriteCompletion>> writeCompletions_;
  QHash<QString, LivePhase> liveCallPhases_;
  FlightTime lastLivePrune_ = 0;
  int drawerLastSecond_ = -1;

  std::optional<QString> hovered_;
  std::optional<QString> previousHover_;
  double hoverChangedAt_ = 0;
  Drawer drawer_;

  double width_ = 0;
  double height_ = 0;
  std::optional<bool> devPanelExpanded_;

  FlightPacketEngine engine_;

  // nodes() is asked for several times per frame: it is rebuilt only when one of its inputs changed.
  struct NodeCache {
    std::uint64_t snapshotVersion = 0;
    QStringList leftOrder;
    QStringList rightOrder;
    qint64 day = 0;
    std::vector<StarNode> nodes;
  };
  std::uint64_t snapshotVersion_ = 0;
  // Positions of the first conversation and binding with each id, for events and statistics.
  QHash<QString, std::size_t> conversationIndex_;
  QHash<QString, std::size_t> bindingIndex_;
  mutable std::optional<NodeCache> nodeCache_;
  mutable qint64 day_ = 0;
  mutable std::pair<FlightTime, FlightTime> daySpan_{0, 0};  // the instants of day_
};
