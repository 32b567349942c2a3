#pragma once
// The model side of the flight home page: the relay client's owner and only listener. It merges topology
// snapshots with what the event stream already showed, applies each relay event to the two phase trackers,
// the diagram's snapshot, the call memory and the feed, derives the relay state, the connection texts and
// the header's numbers, and tells the views and the application through small interfaces. The diagram
// model's snapshot is the page's current snapshot: the page reads it, patches a copy and assigns it back.
// Main thread only; delayed work goes through the scheduler and never keeps the page alive.
#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "home/core/FlightCallMemory.h"
#include "home/core/FlightEvent.h"
#include "home/core/FlightFailureEvidence.h"
#include "home/core/FlightHomeOwner.h"
#include "home/core/FlightHomeViews.h"
#include "home/core/FlightRelayClient.h"
#include "kit/core/FlightScheduler.h"
#include "relay/core/FlightClock.h"
#include "relay/core/FlightPhaseTracker.h"
#include "relay/core/FlightTopologyOwner.h"
#include "relay/core/FlightTopologyService.h"
#include "topology/core/FlightTopologyModel.h"

// Everything the flight home reads from outside; each defaults to the real source.
struct FlightHomeEnvironment {
  FlightClock* clock = nullptr;
  FlightScheduler* scheduler = nullptr;
  // Stands in for the page's own relay client where the texts read it and early snapshots are asked.
  FlightRelayClient* relay = nullptr;
  std::function<QString()> hostName;
  std::function<bool()> reduceMotion;
  // The bundle's CFBundleVersion and identifier (both absent: none).
  std::function<std::optional<QString>()> bundleVersion;
  std::function<std::optional<QString>()> bundleIdentifier;
};

class FlightHome final : public FlightTopologyOwner {
 public:
  using Environment = FlightHomeEnvironment;

  static constexpr double kReturnedConversationHold = 3;
  static constexpr double kFinishedLinkHold = 8;
  static constexpr double kErrorSettle = 8;
  static constexpr double kDeliveredSettle = 60;
  static constexpr double kAnimatedAge = 5;  // events within this many seconds of now are animated
  static constexpr double kRecentWriteAge = 8;
  static constexpr double kObservationBeforeMinuteCount = 60;

  FlightHome(FlightTopologyModel& topology, FlightHomeViews views, Environment environment = {});
  ~FlightHome() override;
  FlightHome(const FlightHome&) = delete;
  FlightHome& operator=(const FlightHome&) = delete;

  // Absent: the owner is gone (or there is none); the steps that involve it are skipped.
  void setOwner(FlightHomeOwner* owner) { owner_ = owner; }

  // The relay client, created on first use.
  FlightTopologyService& topologyService();

  // What the relay client tells the page.
  void resetLiveData() override;
  void activeConnectionChanged() override;
  void credentialMissing() override;
  void credentialAvailable() override;
  void credentialRejected(bool accountInactive) override;
  void receiveTopology(const FlightTopologySnapshot& snapshot) override;
  void topologyStreamRecovered() override;
  void receiveEvent(const QJsonObject& event, double clockOffset, bool replay) override;
  void clearObservedFrom() override { observedFrom.reset(); }
  void updateMetrics() override;
  void setServiceStatus(const QString& text) override { serviceStatus = text; }
  void updateRelayState() override;

  // Restores failure locations the event stream saw and `snapshot` does not carry.
  void applyKnownFailures(FlightTopologySnapshot& snapshot) const;
  // Clears a finished link's phase 8 s after its last event `at`, unless it moved meanwhile.
  void expireLink(const QString& linkId, FlightTime at);
  // The snapshot's links of a binding, in snapshot order.
  std::vector<FlightLink> linksOfBinding(const QString& bindingId) const;

  // Feed items and call memory.
  void storeEvent(const FlightEvent& event, bool animated);
  void remember(const FlightFeedItem& item, FlightTime at, bool animated);
  void reconcileFeed(const FlightTopologySnapshot& snapshot);

  void clearSelection();
  void setAccountLabel(const std::optional<QString>& label);

  FlightTopologyModel& topology() { return topology_; }
  const FlightTopologySnapshot& snapshot() const { return topology_.snapshot(); }

  FlightPhaseTracker phaseTracker;  // keyed by conversation id
  FlightPhaseTracker linkPhaseTracker;  // keyed by link id
  FlightFailureEvidence failureEvidence;
  FlightCallMemory calls;  // callItems, callUpdatedAt, callEndedAt, activeCalls, callsKnown
  std::optional<FlightTime> observedFrom;
  std::optional<QString> serviceStatus;
  std::optional<QString> bannerKey;
  // Nothing sets it yet; every view renders the state.
  bool searching = false;
  std::optional<QString> accountLabel;
  std::optional<bool> lastPaired;
  std::function<void()> onRequireSignIn;
  std::function<void(const std::optional<QString>& label, bool paired)> onAccountChange;

 private:
  class OwnClient;

  FlightRelayClient& relay();
  // The event intake up to the diagram; true when the diagram animated the event.
  bool placeEvent(const QJsonObject& event, double clockOffset, bool replay);
  FlightTime now() const { return clock_.wallNow(); }
  // Runs `work` after `seconds` while the page exists.
  void later(double seconds, std::function<void(FlightHome&)> work);
  void setSnapshot(FlightTopologySnapshot snapshot) { topology_.setSnapshot(std::move(snapshot)); }
  bool unpaired() const;
  std::optional<QString> buildText() const;

  FlightTopologyModel& topology_;
  FlightHomeViews views_;
  Environment env_;
  FlightClock& clock_;
  FlightScheduler& scheduler_;
  FlightHomeOwner* owner_ = nullptr;
  std::unique_ptr<FlightTopologyService> topologyService_;
  std::unique_ptr<OwnClient> ownClient_;
  bool metricsDeferred_ = false;
  // Delayed work holds it weakly: expired once the page is gone.
  std::shared_ptr<FlightHome*> alive_;
};
