#pragma once
// The launcher's client of the relay. It owns no timer: its owner calls refresh() once a second and each
// call is one step. A step re-reads the credential, notices a lost, rejected or changed connection and,
// unless a back-off is pending, sends at most one topology request (every 10 s) and, once a snapshot was
// accepted, at most one events long poll. Replies are held against the connection identity and stream
// generation they were sent for (late ones are dropped), parsed all or nothing and handed to the owner
// (FlightTopologyOwner). An expired events cursor (410) starts a recovery: a fresh snapshot, then pages
// fetched back to back until an empty one, events the snapshot already holds marked as replays. The snapshot a
// credential change asks for brings one events poll with it, so the new connection's state is whole even when
// the owner takes no further steps (its page is out of sight).
// Everything runs on the main thread; intervals and back-offs use the clock's monotonic time.
#include "relay/core/FlightClock.h"
#include "relay/core/FlightTopologyOwner.h"
#include "relay/core/FlightTopologySnapshot.h"
#include "relay/core/RelayCredential.h"
#include "relay/core/RelayEvents.h"
#include "relay/core/RelaySession.h"

#include <QObject>

#include <deque>
#include <memory>
#include <optional>

// A QObject for the weak references its pending replies hold; it has no signals.
class FlightTopologyService : public QObject {
 public:
  using Credential = RelayCredential;
  enum class ErrorCategory { network, http, auth, decode };

  static constexpr double kTopologyInterval = 10;
  static constexpr double kNetworkBackoff = 15;
  static constexpr double kNotFoundBackoff = 120;
  static constexpr double kFailureBackoff = 30;
  static constexpr double kManualRetrySpacing = 1;
  static constexpr std::size_t kRoundTripSamples = 3;

  // `bundleIdentifier` is the application's (the sandbox client accepts only its development server).
  explicit FlightTopologyService(FlightTopologyOwner& home, FlightClock& clock = FlightClock::system(),
                                 std::optional<QString> bundleIdentifier = defaultBundleIdentifier());
  ~FlightTopologyService() override;

  // One relay step.
  void refresh();
  // The pairing changed: forget everything, the rejected connection included, and start over.
  void credentialsDidChange();
  // The user's retry: ignored after a 401/403, while a topology request runs, or within 1 s of the last one.
  void retryNow();
  // The development panel switched the sandbox scenario: restart the stream on the same credential.
  void resetSandboxStream();
  // A fresh snapshot at the next step (the event intake asks for one when events outrun the snapshot).
  void requestEarlySnapshot();

  // The snapshot in a topology reply, its dates shifted by the current server clock offset.
  std::optional<FlightTopologySnapshot> parseTopology(const QJsonObject& document, const QString& selfId) const;
  std::optional<Credential> credential() const;
  std::optional<Credential> sandboxCredential() const;
  static std::optional<QJsonObject> privateJSON(const QString& path) { return readPrivateJSON(path); }
  static bool validEvents(const std::vector<QJsonObject>& events) { return ::validEvents(events); }
  // One request of its own, outside the topology and event stream (see RelaySession::request): a restart of the
  // stream does not abort it.
  void request(const QString& path, const Credential& credential, const RelayQuery& query,
               const std::optional<QJsonObject>& body, RelayDone done);

  // What the owner reads to show the relay state.
  bool hasCredential() const { return hasCredential_; }
  const std::optional<QString>& relayHost() const { return relayHost_; }
  bool lastSnapshotSucceeded() const { return lastSnapshotSucceeded_; }
  std::optional<bool> eventStreamSucceeded() const { return eventStreamSucceeded_; }
  bool accountInactive() const { return accountInactive_; }
  std::optional<ErrorCategory> errorCategory() const { return errorCategory_; }
  bool isRetrying() const { return isRetrying_; }
  bool previouslyConnected() const { return previouslyConnected_; }
  int retryCount() const { return retryCount_; }
  std::optional<double> rttMs() const { return rttMs_; }
  double serverClockOffset() const { return serverClockOffset_; }
  // Stream state, for the development panel and tests.
  bool available() const { return available_; }
  const std::optional<QString>& cursor() const { return cursor_; }
  bool drainingExpiredCursor() const { return drainingExpiredCursor_; }
  std::optional<FlightTime> recoveryCutoff() const { return recoveryCutoff_; }
  quint64 streamGeneration() const { return streamGeneration_; }
  // A topology or events request is out; without one and without a step nothing more reaches the relay.
  bool requestsInFlight() const { return topologyInFlight_ || eventsInFlight_; }

  // Shortens the request time-out of this and every later session (tests).
  void setRequestTimeout(std::chrono::milliseconds timeout);

 private:
  static std::optional<QString> defaultBundleIdentifier();

  void restartStream();
  // Clears the state a new stream starts without; `keepClockOffset` for credentialsDidChange.
  void clearStreamState(bool keepClockOffset);
  void failed(int status, bool snapshotFailure);
  void sendTopology(const Credential& credential, quint64 generation);
  // The long poll, when a snapshot made the stream available and none runs or a recovery waits.
  void pollEventsIfDue(const Credential& credential, quint64 generation);
  void sendEvents(const Credential& credential, quint64 generation);
  bool replyIsCurrent(const QString& identity, quint64 generation) const;
  void topologyReply(const std::optional<QJsonObject>& object, int status, const Credential& credential,
                     quint64 generation, bool recoveryWhenSent, bool eventsWithSnapshot, double sentAt);
  void eventsReply(const std::optional<QJsonObject>& object, int status, quint64 generation);

  FlightTopologyOwner& home_;
  FlightClock& clock_;
  std::optional<QString> bundleIdentifier_;
  std::chrono::milliseconds requestTimeout_ = RelaySession::kDefaultTimeout;
  // The stream's requests; replaced (aborting them) when the stream restarts.
  std::unique_ptr<RelaySession> streamSession_;
  std::unique_ptr<RelaySession> oneOffSession_;
  // Holds the device token: compared, never logged or shown.
  QString identity_;
  quint64 streamGeneration_ = 0;
  std::optional<QString> cursor_;
  bool topologyInFlight_ = false;
  bool eventsInFlight_ = false;
  bool recoverySnapshotRequired_ = false;
  bool drainingExpiredCursor_ = false;
  // Set while credentialsDidChange() steps: the topology request sent then polls events once it is accepted.
  bool eventsWithNextSnapshot_ = false;
  std::optional<FlightTime> recoveryCutoff_;
  // Monotonic seconds; minus infinity is the distant past.
  double lastTopology_;
  double nextRetry_;
  double lastManualRetry_;
  double serverClockOffset_ = 0;
  bool available_ = false;
  bool lastSnapshotSucceeded_ = false;
  std::optional<bool> eventStreamSucceeded_;
  bool accountInactive_ = false;
  std::optional<ErrorCategory> errorCategory_;
  bool isRetrying_ = false;
  bool previouslyConnected_ = false;
  int retryCount_ = 0;
  std::optional<double> rttMs_;
  std::deque<double> rttSamples_;
  std::optional<QString> relayHost_;
  bool hasCredential_ = false;
  // Holds the device token: compared, never logged or shown.
  std::optional<QString> rejectedIdentity_;
  SeenEventWindow seen_;
};
