#pragma once
// What the relay reports about the account at one moment: the AI clients, the machines (one of them is this
// Mac), the conversations the clients hold, the machine bindings they use, the links between a conversation
// and a binding, and the calls in flight. Plain copyable values: pages keep copies, patch them and assign
// them back. A default-constructed snapshot is the empty snapshot (nothing known).
#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

// An instant in seconds since the Unix epoch (UTC). Relay times in a parsed snapshot are already shifted to
// the local clock; millisecond precision is kept.
using FlightTime = double;

// One program a machine keeps running in the background for a conversation.
struct FlightBackgroundProgram {
  QString id;
  QString conversationId;
  QString label;
  FlightTime startedAt = 0;
  QString state;

  friend bool operator==(const FlightBackgroundProgram&, const FlightBackgroundProgram&) = default;
};

// An AI client (left side of the diagram) or a machine (right side).
struct FlightTopologyNode {
  QString name;
  // "已连接" / "在线", "离线", "状态未知".
  QString status;
  // A symbol name: "circle" for clients; "server.rack", "desktopcomputer" or "laptopcomputer" for machines.
  QString symbol;
  // Absent: the relay did not say.
  std::optional<bool> online;
  // Only this Mac's own machine.
  bool local = false;
  std::optional<QString> detail;
  QString id;
  std::vector<FlightBackgroundProgram> background;
  // "verified", "user-confirmed" or "self-reported".
  QString trust;
  QString productKey;
  QString alias;
  QString label;
  QString fullName;
  std::optional<QString> accountState;

  friend bool operator==(const FlightTopologyNode&, const FlightTopologyNode&) = default;
};

struct FlightConversation {
  QString id;
  QString clientId;
  qint64 lane = 0;
  QString state;
  qint64 laneVariant = 0;
  std::optional<QString> lastPhase;
  qint64 inflightCount = 0;
  std::optional<FlightTime> phaseStartedAt;
  // The next three are filled by the event intake, never by the parser.
  std::optional<FlightTime> executionStartedAt;
  std::optional<QString> failedAt;
  std::optional<QString> previousPhase;
  std::optional<FlightTime> startedAt;
  std::optional<FlightTime> lastReturnedAt;
  bool anonymous = false;

  friend bool operator==(const FlightConversation&, const FlightConversation&) = default;
};

// A machine folder or resource a client's conversations use.
struct FlightBinding {
  QString id;
  QString machineId;
  QString kind;
  QString label;
  QString state;
  std::optional<QString> lastPhase;
  qint64 inflightCount = 0;
  std::optional<FlightTime> lastEventAt;

  friend bool operator==(const FlightBinding&, const FlightBinding&) = default;
};

// The route of one conversation over one binding.
struct FlightLink {
  QString id;
  QString conversationId;
  QString bindingId;
  QString state;
  std::optional<QString> lastPhase;
  qint64 inflightCount = 0;
  std::optional<FlightTime> lastEventAt;
  // The next three are filled by the event intake, never by the parser.
  std::optional<FlightTime> executionStartedAt;
  std::optional<QString> previousPhase;
  std::optional<QString> failedAt;

  friend bool operator==(const FlightLink&, const FlightLink&) = default;
};

struct FlightCall {
  QString id;
  QString conversationId;
  QString bindingId;
  QString linkId;
  QString op;
  // "unknown" when the relay did not say.
  QString reactionTarget;
  QString phase;
  QString progressPhase;
  FlightTime receivedAt = 0;
  FlightTime lastPhaseAt = 0;
  std::optional<FlightTime> startedAt;

  friend bool operator==(const FlightCall&, const FlightCall&) = default;
};

struct FlightTopologySnapshot {
  std::vector<FlightTopologyNode> clients;
  // True in every parsed snapshot; false only in the empty one.
  bool clientsKnown = false;
  // This Mac first, then busy, online and by name (see the parser).
  std::vector<FlightTopologyNode> machines;
  // The summary fields are the pages' own; the parser leaves them absent.
  std::optional<int> activeClient;
  std::optional<int> activeMachine;
  std::optional<QString> activitySummary;
  std::vector<FlightConversation> conversations;
  std::vector<FlightBinding> bindings;
  std::vector<FlightLink> links;
  std::vector<FlightCall> calls;
  std::optional<int> inFlightCallCount;
  std::optional<FlightTime> generatedAt;
  // Whether the relay reports these phases at all.
  bool phaseSupportAcked = false;
  bool phaseSupportDelivered = false;
  bool phaseSupportStarted = false;
  // The whole document as received: pages read members the parser does not decode ("tool", "folder",
  // "sessionId", ...).
  QJsonObject wirePayload;

  friend bool operator==(const FlightTopologySnapshot&, const FlightTopologySnapshot&) = default;
};
