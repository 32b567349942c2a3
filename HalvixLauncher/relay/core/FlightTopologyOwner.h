#pragma once
// What the relay client tells its owner (the flight home page), and when:
//   resetLiveData            the credential vanished while a stream existed, the connection changed,
//                            credentialsDidChange, resetSandboxStream, or the events cursor expired
//   activeConnectionChanged  right after resetLiveData when the credential vanished or the connection changed
//   credentialMissing        every step without a usable credential, or with the rejected one
//   credentialAvailable      every step with a usable credential that was not rejected
//   credentialRejected       the relay answered 401 (false) or 403 (true: the account is inactive)
//   receiveTopology          every accepted snapshot
//   topologyStreamRecovered  every accepted events page while the last snapshot succeeded, before its events
//   receiveEvent             every not yet seen event of an accepted page, in page order
//   clearObservedFrom, updateMetrics             every failure except 401 and 403
//   setServiceStatus, updateRelayState           the same failures, once the back-off is set
// The owner outlives its relay client (it owns it).
#include "relay/core/FlightTopologySnapshot.h"

#include <QJsonObject>
#include <QString>

class FlightTopologyOwner {
 public:
  virtual ~FlightTopologyOwner() = default;

  virtual void resetLiveData() = 0;
  virtual void activeConnectionChanged() = 0;
  virtual void credentialMissing() = 0;
  virtual void credentialAvailable() = 0;
  virtual void credentialRejected(bool accountInactive) = 0;
  virtual void receiveTopology(const FlightTopologySnapshot& snapshot) = 0;
  virtual void topologyStreamRecovered() = 0;
  // `clockOffset` (local minus server clock, seconds) shifts the event's relay times to the local clock;
  // `replay` marks an event the last recovery snapshot already contains.
  virtual void receiveEvent(const QJsonObject& event, double clockOffset, bool replay) = 0;
  // The owner's observedFrom becomes absent.
  virtual void clearObservedFrom() = 0;
  virtual void updateMetrics() = 0;
  // The owner's serviceStatus text.
  virtual void setServiceStatus(const QString& text) = 0;
  virtual void updateRelayState() = 0;
};
