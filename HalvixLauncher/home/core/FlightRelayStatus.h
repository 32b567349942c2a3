#pragma once
// What the flight home makes of its relay client's condition: the one connection state, the connection
// message of the feed and status bar, the warning banner's text and the build text of the status bar.
#include <QString>

#include <optional>

#include "relay/core/FlightTopologyService.h"
#include "relay/core/FlightTopologySnapshot.h"
#include "shell/core/FlightRelayState.h"

// The relay client's fields these texts read.
struct FlightRelayFacts {
  bool hasCredential = false;
  bool isRetrying = false;
  std::optional<FlightTopologyService::ErrorCategory> errorCategory;
  bool previouslyConnected = false;
  bool lastSnapshotSucceeded = false;
  std::optional<bool> eventStreamSucceeded;
  bool accountInactive = false;
  int retryCount = 0;
  std::optional<double> rttMs;
  std::optional<QString> relayHost;

  static FlightRelayFacts of(const FlightTopologyService& service);
  // A credential, a snapshot and a working event stream.
  bool live() const { return hasCredential && lastSnapshotSucceeded && eventStreamSucceeded == true; }
};

// `searching` is the page's own flag; `snapshot` is the diagram's.
FlightRelayState flightRelayState(const FlightRelayFacts& relay, bool searching, const FlightTopologySnapshot& snapshot);

// `unpaired`: the pairing account state is "UNPAIRED"; `serviceStatus`: the client's last failure text.
std::optional<QString> flightConnectionMessage(const FlightRelayFacts& relay, bool unpaired,
                                               const std::optional<QString>& serviceStatus,
                                               const FlightTopologySnapshot& snapshot);

// Absent when no banner should show.
std::optional<QString> flightBannerText(const FlightRelayFacts& relay, const std::optional<QString>& serviceStatus);

// "sandbox", "sim", "dev", "release" or none.
std::optional<QString> flightBuildFlavour(bool sandboxClient, bool topologyPreview,
                                          const std::optional<QString>& bundleIdentifier);
// The version and the flavour joined by " · ", empty and repeated parts dropped; absent when none is left.
std::optional<QString> flightBuildText(const std::optional<QString>& bundleVersion,
                                       const std::optional<QString>& flavour);
