#include "home/core/FlightHome.h"

#include <QSysInfo>

#include "kit/core/Motion.h"
#include "shell/core/AppBundle.h"

// The page's own relay client behind the interface the page reads.
class FlightHome::OwnClient final : public FlightRelayClient {
 public:
  explicit OwnClient(FlightHome& home) : home_(home) {}
  FlightRelayFacts facts() const override { return FlightRelayFacts::of(home_.topologyService()); }
  void requestEarlySnapshot() override { home_.topologyService().requestEarlySnapshot(); }
  void retryNow() override { home_.topologyService().retryNow(); }

 private:
  FlightHome& home_;
};

FlightHome::FlightHome(FlightTopologyModel& topology, FlightHomeViews views, Environment environment)
    : topology_(topology),
      views_(std::move(views)),
      env_(std::move(environment)),
      clock_(env_.clock ? *env_.clock : FlightClock::system()),
      scheduler_(env_.scheduler ? *env_.scheduler : FlightScheduler::mainQueue()),
      alive_(std::make_shared<FlightHome*>(this)) {
  if (!env_.hostName) env_.hostName = [] { return QSysInfo::machineHostName(); };
  if (!env_.reduceMotion) env_.reduceMotion = [] { return systemReduceMotion(); };
  if (!env_.bundleVersion)
    env_.bundleVersion = [] { return AppBundle::main().infoString(QStringLiteral("CFBundleVersion")); };
  if (!env_.bundleIdentifier) env_.bundleIdentifier = [] { return AppBundle::main().identifier(); };
}

FlightHome::~FlightHome() = default;

FlightTopologyService& FlightHome::topologyService() {
  if (!topologyService_) topologyService_ = std::make_unique<FlightTopologyService>(*this, clock_);
  return *topologyService_;
}

FlightRelayClient& FlightHome::relay() {
  if (env_.relay) return *env_.relay;
  if (!ownClient_) ownClient_ = std::make_unique<OwnClient>(*this);
  return *ownClient_;
}

void FlightHome::later(double seconds, std::function<void(FlightHome&)> work) {
  scheduler_.after(seconds, [weak = std::weak_ptr<FlightHome*>(alive_), work = std::move(work)] {
    if (const auto page = weak.lock()) work(**page);
  });
}

bool FlightHome::unpaired() const {
  return owner_ && owner_->pairingAccountState() == QLatin1String("UNPAIRED");
}

void FlightHome::resetLiveData() {
  failureEvidence.clear();
  phaseTracker.reset();
  linkPhaseTracker.reset();
  setSnapshot(FlightTopologySnapshot{});
  clearSelection();
  if (owner_)
    if (FlightHistoryController* history = owner_->historyController()) history->clearTopologyContext();
  calls.clear();
  observedFrom.reset();
  if (views_.feed) views_.feed->clear();
  updateMetrics();
}

void FlightHome::activeConnectionChanged() {
  if (!owner_) return;
  FlightHistoryController* history = owner_->historyController();
  if (!history) return;
  history->clearTopologyContext();
  // A history page that shows a backup keeps it.
  if (!history->historyConfigPath()) history->switchHistory(std::nullopt);
}

void FlightHome::credentialMissing() {
  if (views_.feed) {
    views_.feed->setUnpaired(unpaired());
    views_.feed->refreshList();
  }
  accountLabel.reset();
  if (lastPaired != false) {
    lastPaired = false;
    if (onAccountChange) onAccountChange(std::nullopt, false);
  }
  updateRelayState();
}

void FlightHome::credentialAvailable() {
  if (views_.feed) {
    views_.feed->setUnpaired(false);
    views_.feed->refreshList();
  }
  updateRelayState();
  if (lastPaired != true) {
    lastPaired = true;
    if (onAccountChange) onAccountChange(accountLabel, true);
  }
}

void FlightHome::credentialRejected(bool accountInactive) {
  resetLiveData();
  if (owner_) owner_->clearSidebarAccount();
  credentialMissing();
  if (accountInactive) {
    if (owner_) owner_->refreshPairingAccount();
  } else if (onRequireSignIn) {
    onRequireSignIn();
  }
}

void FlightHome::topologyStreamRecovered() {
  if (!observedFrom) observedFrom = now();
  serviceStatus.reset();
  updateRelayState();
  updateMetrics();
  // A sign-in the relay had demanded is over once the stream works with a paired account and no code pending.
  if (owner_ && owner_->pairingAuthRequired() && owner_->pairingAccountState() == QLatin1String("PAIRED") &&
      !owner_->activePairingId())
    owner_->endPairingAuthRequired();
}

void FlightHome::clearSelection() {
  topology_.selected.reset();
  topology_.focusedLeft.reset();
  topology_.focusedRight.reset();
  topology_.drawerClosePressed();
  if (views_.feed) {
    views_.feed->clearNodeFilter();
    views_.feed->refreshList();
  }
}

void FlightHome::setAccountLabel(const std::optional<QString>& label) {
  accountLabel = label;
  if (lastPaired == true && onAccountChange) onAccountChange(label, true);
}
