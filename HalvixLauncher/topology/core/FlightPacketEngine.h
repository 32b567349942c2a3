#pragma once
// The diagram's call animation: packets that carry a call from its client to the hub and on to the machine
// (or back), one lane per origin card with a short queue, and the short-lived effects around them (card
// flashes, hub ripples, afterglow arcs, shards, failure notes, the event rate, the hub decoration). Pure
// state: every operation takes the media time, the layout and the switches it needs as arguments.
#include <QHash>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "kit/core/DynamicColor.h"
#include "relay/core/FlightTopologySnapshot.h"
#include "shell/core/FlightRelayState.h"
#include "topology/core/FlightHubLayout.h"
#include "topology/core/StarPacket.h"

class FlightPacketEngine {
 public:
  struct Flash {
    double time = 0;
    DynColor color;
  };
  struct Ripple {
    double start = 0;
    DynColor color;
    double fromFactor = 0;  // of the hub radius
    double toFactor = 0;
    double lifetime = 0;
    bool idle = false;  // the hub's own slow beat, not a call's
  };
  struct Note {
    QString label;
    DynColor color;
    double time = 0;
  };
  struct Afterglow {
    double from = 0;
    double to = 0;
    DynColor color;
    double time = 0;
  };
  struct Shard {
    KitPoint point;
    double time = 0;
  };
  struct Merge {
    int count = 0;
    double time = 0;
  };

  // One phase event of a call, already matched to its client and machine.
  struct Event {
    QString callId;
    QString clientId;
    QString machineId;
    QString conversationId;
    QString bindingId;
    QString phase;
    std::optional<QString> failedAt;
    FlightTime at = 0;  // the event's time, or the wall clock when it had none
  };

  // What one event or frame needs to know about its surroundings.
  struct Context {
    double now = 0;  // media time
    FlightTime wallNow = 0;
    bool motionAllowed = true;
    bool visible = true;
    std::function<FlightLayout()> layout;  // asked for only when needed
    std::function<double()> random;  // uniform in [0, 1), for the rest at the hub
  };

  // Lifetimes and limits.
  static constexpr int kQueuePerOrigin = 3;
  static constexpr double kFlashLife = 0.6;
  static constexpr double kMergeLife = 1.8;
  static constexpr std::size_t kMaxNotes = 3;
  static constexpr double kNoteLife = 5.5;
  static constexpr double kAfterglowLife = 1.4;
  static constexpr double kShardLife = 1.1;
  static constexpr double kEventRateWindow = 5;
  static constexpr double kTimeoutCoast = 6.2;
  // An outbound packet waits at the hub for its call to reach the machine at most this long.
  static constexpr double kMaxHubWait = 30;
  // `phases` forgets the least recently used calls beyond this many, except calls still on screen.
  static constexpr qsizetype kMaxPhases = 4096;
  // A call counts as on screen this long after its last flash or packet was made.
  static constexpr double kEffectMemory = 7;

  // An event seen at media time `at` (for the hub's event rate).
  void noteEventTime(double at, double now);

  // Moves the animation on for one phase event; see receive in FlightTopologyModel.
  void receive(const Event& event, const Context& context);

  // The start of a frame step at media time `now`: out of sight the traffic is cleared and there is no frame
  // (absent); otherwise the clock moves on by the frame interval, clamped to 0...0.05 s, which is returned.
  std::optional<double> beginFrame(double now, bool visible);
  // The rest of the frame step: hub speed, idle ripples, ageing, route changes, motes and packets.
  // `relayState` and `phaseSupportAcked` come from the diagram.
  void advance(double dt, const Context& context, const FlightLayout& layout, FlightRelayState relayState,
               bool phaseSupportAcked);

  // Removes a call's packets and frees its lane.
  void release(const QString& callId);
  // Starts the next queued packet of an origin when its lane is free.
  void startNext(const QString& originId);
  // Whether a call in this phase has reached its machine.
  static bool canReachMachine(const QString& phase, bool phaseSupportAcked);

  // Clearing events: the view went out of sight, the relay went away, motion was switched off.
  void clearTraffic();  // packets, queues, afterglows and ripples
  // Packets in flight end as flashes at both of their ends, then the traffic is cleared.
  void endTrafficInFlashes(double now);
  // Age out every effect list (done by each frame, and by each event so nothing piles up out of sight).
  void ageOut(double now);
  // Whether anything a call brought is still on show or waiting: packets, queues, merges, flashes, ripples other
  // than the hub's idle ones, notes, afterglows and shards.
  bool callEffectsShowing() const;

  // The animation clock and the previous frame's media time.
  double time = 0;
  double lastFrame = 0;

  std::vector<StarPacket> packets;
  QHash<QString, std::vector<StarPacket>> queue;  // by origin id
  QHash<QString, Merge> merged;  // by origin id
  QHash<QString, Flash> flashes;  // by node id
  std::vector<Ripple> ripples;
  std::deque<Note> notes;
  std::vector<Afterglow> afterglows;
  std::vector<Shard> shards;
  std::deque<double> eventTimes;
  double lastIdleRipple = 0;
  double rot1 = 0;
  double rot2 = 0;
  double particleTime = 0;
  QHash<QString, double> motePhases;  // by node id, in [0, 1)
  std::optional<StarRouteGeometry> packetGeometry;

  // The last phase received for a call, if it is still remembered.
  std::optional<QString> phase(const QString& callId) const;
  qsizetype phaseCount() const { return phases_.size(); }

 private:
  struct PhaseEntry {
    QString phase;
    std::uint64_t used = 0;
    double effectAt = -1e300;  // media time of the call's last flash or packet
  };

  void rememberPhase(const QString& callId, const QString& phase);
  void limitPhases(double now, const QString& keep);
  bool onScreen(const QString& callId, const PhaseEntry& entry, double now) const;
  void startPacket(StarPacket packet, double now);

  QHash<QString, PhaseEntry> phases_;
  std::uint64_t phaseUses_ = 0;
};
