#include "relay/core/FlightTopologyService.h"

#include "relay/core/InternetDateTime.h"
#include "relay/core/TopologyParser.h"
#include "shell/core/AppBundle.h"

#include <QPointer>

#include <algorithm>
#include <limits>
#include <numeric>
#include <utility>

namespace {

constexpr double kDistantPast = -std::numeric_limits<double>::infinity();

const QString kTopologyPath = QStringLiteral("/api/desktop/topology");
const QString kEventsPath = QStringLiteral("/api/desktop/events");

}  // namespace

FlightTopologyService::FlightTopologyService(FlightTopologyOwner& home, FlightClock& clock,
                                             std::optional<QString> bundleIdentifier)
    : home_(home),
      clock_(clock),
      bundleIdentifier_(std::move(bundleIdentifier)),
      streamSession_(std::make_unique<RelaySession>(requestTimeout_)),
      oneOffSession_(std::make_unique<RelaySession>(requestTimeout_)),
      lastTopology_(kDistantPast),
      nextRetry_(kDistantPast),
      lastManualRetry_(kDistantPast) {}

FlightTopologyService::~FlightTopologyService() = default;

std::optional<QString> FlightTopologyService::defaultBundleIdentifier() { return AppBundle::main().identifier(); }

void FlightTopologyService::setRequestTimeout(std::chrono::milliseconds timeout) {
  requestTimeout_ = timeout;
  streamSession_ = std::make_unique<RelaySession>(requestTimeout_);
  oneOffSession_ = std::make_unique<RelaySession>(requestTimeout_);
}

std::optional<FlightTopologySnapshot> FlightTopologyService::parseTopology(const QJsonObject& document,
                                                                           const QString& selfId) const {
  return parseTopologyDocument(document, selfId, serverClockOffset_);
}

std::optional<FlightTopologyService::Credential> FlightTopologyService::credential() const {
  return readRelayCredential(bundleIdentifier_);
}

std::optional<FlightTopologyService::Credential> FlightTopologyService::sandboxCredential() const {
  return sandboxOnly(credential());
}

void FlightTopologyService::request(const QString& path, const Credential& credential, const RelayQuery& query,
                                    const std::optional<QJsonObject>& body, RelayDone done) {
  oneOffSession_->request(path, credential, query, body, std::move(done));
}

void FlightTopologyService::restartStream() {
  ++streamGeneration_;
  // The old session's requests complete with -1 on their own; the generation makes their replies stale.
  streamSession_ = std::make_unique<RelaySession>(requestTimeout_);
}

void FlightTopologyService::clearStreamState(bool keepClockOffset) {
  topologyInFlight_ = false;
  eventsInFlight_ = false;
  recoverySnapshotRequired_ = false;
  drainingExpiredCursor_ = false;
  accountInactive_ = false;
  isRetrying_ = false;
  previouslyConnected_ = false;
  available_ = false;
  lastSnapshotSucceeded_ = false;
  cursor_.reset();
  recoveryCutoff_.reset();
  rttMs_.reset();
  eventStreamSucceeded_.reset();
  errorCategory_.reset();
  seen_.clear();
  rttSamples_.clear();
  lastTopology_ = kDistantPast;
  nextRetry_ = kDistantPast;
  if (!keepClockOffset) serverClockOffset_ = 0;
}

void FlightTopologyService::refresh() {
  const auto credential = this->credential();
  if (!credential) {
    if (!identity_.isEmpty()) {
      restartStream();
      identity_.clear();
      home_.resetLiveData();
      home_.activeConnectionChanged();
    }
    topologyInFlight_ = false;
    eventsInFlight_ = false;
    available_ = false;
    lastSnapshotSucceeded_ = false;
    hasCredential_ = false;
    isRetrying_ = false;
    eventStreamSucceeded_.reset();
    relayHost_.reset();
    rttMs_.reset();
    home_.credentialMissing();
    return;
  }
  const QString identity = credential->connectionIdentity();
  if (rejectedIdentity_ && identity == *rejectedIdentity_) {
    home_.credentialMissing();
    return;
  }
  hasCredential_ = true;
  relayHost_ = credential->origin.host();
  home_.credentialAvailable();
  if (identity != identity_) {
    restartStream();
    identity_ = identity;
    clearStreamState(false);
    home_.resetLiveData();
    home_.activeConnectionChanged();
  }
  if (clock_.monotonicNow() < nextRetry_) return;

  const quint64 generation = streamGeneration_;
  if (!topologyInFlight_ && clock_.monotonicNow() - lastTopology_ >= kTopologyInterval) {
    sendTopology(*credential, generation);
  }
  pollEventsIfDue(*credential, generation);
}

void FlightTopologyService::pollEventsIfDue(const Credential& credential, quint64 generation) {
  // A request that could not be built may have failed (or the owner restarted the stream) meanwhile.
  if (available_ && !eventsInFlight_ && !recoverySnapshotRequired_ &&
      replyIsCurrent(credential.connectionIdentity(), generation)) {
    sendEvents(credential, generation);
  }
}

bool FlightTopologyService::replyIsCurrent(const QString& identity, quint64 generation) const {
  return identity == identity_ && generation == streamGeneration_;
}

void FlightTopologyService::sendTopology(const Credential& credential, quint64 generation) {
  topologyInFlight_ = true;
  lastTopology_ = clock_.monotonicNow();
  const bool recoveryWhenSent = recoverySnapshotRequired_;
  const bool eventsWithSnapshot = std::exchange(eventsWithNextSnapshot_, false);
  const double sentAt = clock_.monotonicNow();
  QPointer<FlightTopologyService> self(this);
  // A request that cannot be built completes at once with status 0, which files it as a network failure.
  streamSession_->request(kTopologyPath, credential, {}, std::nullopt,
          [self, credential, generation, recoveryWhenSent, eventsWithSnapshot, sentAt](
              const std::optional<QJsonObject>& object, int status) {
            if (!self || !self->replyIsCurrent(credential.connectionIdentity(), generation)) return;
            self->topologyReply(object, status, credential, generation, recoveryWhenSent, eventsWithSnapshot, sentAt);
          });
}

void FlightTopologyService::sendEvents(const Credential& credential, quint64 generation) {
  eventsInFlight_ = true;
  RelayQuery query{{QStringLiteral("wait"), drainingExpiredCursor_ ? QStringLiteral("0") : QStringLiteral("25")}};
  if (cursor_) query.append({QStringLiteral("cursor"), *cursor_});
  QPointer<FlightTopologyService> self(this);
  const QString identity = credential.connectionIdentity();
  streamSession_->request(kEventsPath, credential, query, std::nullopt,
          [self, identity, generation](const std::optional<QJsonObject>& object, int status) {
            if (!self || !self->replyIsCurrent(identity, generation)) return;
            self->eventsReply(object, status, generation);
          });
}

void FlightTopologyService::topologyReply(const std::optional<QJsonObject>& object, int status,
                                          const Credential& credential, quint64 generation, bool recoveryWhenSent,
                                          bool eventsWithSnapshot, double sentAt) {
  topologyInFlight_ = false;
  if (!object) {
    failed(status, true);
    return;
  }
  const QJsonValue generatedAt = object->value(QLatin1StringView("generatedAt"));
  if (const auto serverTime = readJsonDate(generatedAt)) serverClockOffset_ = clock_.wallNow() - *serverTime;
  const auto snapshot = parseTopology(*object, credential.machineId);
  if (!snapshot) {
    failed(422, true);
    return;
  }

  rttSamples_.push_back(std::max(0.0, (clock_.monotonicNow() - sentAt) * 1000));
  if (rttSamples_.size() > kRoundTripSamples) rttSamples_.pop_front();
  rttMs_ = std::accumulate(rttSamples_.begin(), rttSamples_.end(), 0.0) / static_cast<double>(rttSamples_.size());

  available_ = true;
  lastSnapshotSucceeded_ = true;
  if (eventStreamSucceeded_.value_or(true)) {
    errorCategory_.reset();
    isRetrying_ = false;
    retryCount_ = 0;
  }
  if (std::any_of(snapshot->machines.begin(), snapshot->machines.end(),
                  [](const FlightTopologyNode& machine) { return machine.local && machine.online == true; })) {
    previouslyConnected_ = true;
  }
  nextRetry_ = kDistantPast;
  home_.receiveTopology(*snapshot);

  if (recoverySnapshotRequired_) {
    // Only a snapshot asked for after the cursor expired ends the recovery; an older one asks for another.
    const auto serverTime = recoveryWhenSent ? readJsonDate(generatedAt) : std::nullopt;
    if (serverTime) {
      recoveryCutoff_ = *serverTime;
      recoverySnapshotRequired_ = false;
      drainingExpiredCursor_ = true;
    } else {
      lastTopology_ = kDistantPast;
    }
  }
  // Connected takes an events page too; the next step may never come while the owner's page is out of sight.
  if (eventsWithSnapshot) pollEventsIfDue(credential, generation);
}

void FlightTopologyService::eventsReply(const std::optional<QJsonObject>& object, int status, quint64 generation) {
  eventsInFlight_ = false;
  if (status == 410) {
    cursor_.reset();
    seen_.clear();
    eventStreamSucceeded_.reset();
    home_.resetLiveData();
    recoverySnapshotRequired_ = true;
    drainingExpiredCursor_ = false;
    lastTopology_ = kDistantPast;
    return;
  }
  auto page = readRelayEventsPage(object);
  if (!page) {
    failed(status, false);
    return;
  }
  eventStreamSucceeded_ = true;
  if (lastSnapshotSucceeded_) {
    errorCategory_.reset();
    isRetrying_ = false;
    retryCount_ = 0;
    nextRetry_ = kDistantPast;
    home_.topologyStreamRecovered();
  }
  cursor_ = page->cursor;
  const bool draining = drainingExpiredCursor_;
  if (page->events.empty()) {
    if (draining) {
      drainingExpiredCursor_ = false;
      recoveryCutoff_.reset();
    }
    return;
  }
  deliverEvents(*page, seen_, draining, recoveryCutoff_, [this, generation](const QJsonObject& event, bool replay) {
    home_.receiveEvent(event, serverClockOffset_, replay);
    // The owner may restart the stream from inside receiveEvent; the rest of the page is then stale.
    return generation == streamGeneration_;
  });
  if (draining && generation == streamGeneration_) refresh();
}

void FlightTopologyService::failed(int status, bool snapshotFailure) {
  available_ = false;
  if (snapshotFailure) {
    lastSnapshotSucceeded_ = false;
  } else {
    eventStreamSucceeded_ = false;
  }
  const bool authentication = status == 401 || status == 403;
  errorCategory_ = status == 0                    ? ErrorCategory::network
                   : status == 200 || status == 422 ? ErrorCategory::decode
                   : authentication                 ? ErrorCategory::auth
                                                    : ErrorCategory::http;
  isRetrying_ = !authentication;
  if (!authentication) {
    ++retryCount_;
    home_.clearObservedFrom();
    home_.updateMetrics();
  }
  rttMs_.reset();
  if (authentication) {
    accountInactive_ = status == 403;
    rejectedIdentity_ = identity_;
    hasCredential_ = false;
    lastSnapshotSucceeded_ = false;
    previouslyConnected_ = false;
    restartStream();
    topologyInFlight_ = false;
    eventsInFlight_ = false;
    home_.credentialRejected(accountInactive_);
    return;
  }
  double delay = kFailureBackoff;
  QString text = QStringLiteral("云端拓扑数据不可用");
  if (status == 0) {
    delay = kNetworkBackoff;
    text = QStringLiteral("云端连接已断开，正在等待网络恢复");
  } else if (status == 404) {
    delay = kNotFoundBackoff;
    text = QStringLiteral("云端暂不支持实时拓扑或通讯");
  } else if (status >= 500 && status <= 599) {
    text = QStringLiteral("云端拓扑暂时不可用");
  }
  nextRetry_ = clock_.monotonicNow() + delay;
  home_.setServiceStatus(text);
  home_.updateRelayState();
}

void FlightTopologyService::credentialsDidChange() {
  rejectedIdentity_.reset();
  restartStream();
  identity_.clear();
  clearStreamState(true);
  retryCount_ = 0;
  home_.resetLiveData();
  eventsWithNextSnapshot_ = true;
  refresh();
  // Without a credential (a logout) no snapshot was asked for.
  eventsWithNextSnapshot_ = false;
}

void FlightTopologyService::retryNow() {
  const double now = clock_.monotonicNow();
  if (errorCategory_ == ErrorCategory::auth || topologyInFlight_ || now - lastManualRetry_ < kManualRetrySpacing) return;
  lastManualRetry_ = now;
  nextRetry_ = kDistantPast;
  lastTopology_ = kDistantPast;
  refresh();
}

void FlightTopologyService::resetSandboxStream() {
  restartStream();
  identity_.clear();
  clearStreamState(false);
  home_.resetLiveData();
  refresh();
}

void FlightTopologyService::requestEarlySnapshot() { lastTopology_ = kDistantPast; }
