#pragma once
// What the flight home asks of the application (its owner) and of the local history page.
#include <QString>

#include <optional>

#include "relay/core/FlightTopologySnapshot.h"
#include "shell/core/FlightRelayState.h"

// The local history controller's relay context.
class FlightHistoryController {
 public:
  virtual ~FlightHistoryController() = default;
  virtual void updateTopology(const FlightTopologySnapshot& snapshot) = 0;
  virtual void clearTopologyContext() = 0;
  // The backup the history page shows; absent while it shows the current connection's records.
  virtual std::optional<QString> historyConfigPath() const = 0;
  // Absent: the current connection's records.
  virtual void switchHistory(const std::optional<QString>& path) = 0;
};

class FlightHomeOwner {
 public:
  virtual ~FlightHomeOwner() = default;
  // The title bar's relay label.
  virtual void setRelayState(FlightRelayState state) = 0;
  // "PAIRED", "UNPAIRED", "ACCOUNT_INACTIVE", ...; absent while unknown.
  virtual std::optional<QString> pairingAccountState() const = 0;
  // Re-reads the account and shows why it is unavailable.
  virtual void refreshPairingAccount() = 0;
  // The sidebar shows its account as still to be confirmed (label and paired state absent).
  virtual void clearSidebarAccount() = 0;
  // Absent while there is no history page.
  virtual FlightHistoryController* historyController() = 0;
  virtual bool isSandboxClient() const = 0;
  virtual bool isTopologyPreview() const = 0;
  // The relay demanded a sign-in, and the pairing code being shown (if any).
  virtual bool pairingAuthRequired() const = 0;
  virtual std::optional<QString> activePairingId() const = 0;
  // pairingAuthRequired becomes false and the pairing view is hidden.
  virtual void endPairingAuthRequired() = 0;
};
