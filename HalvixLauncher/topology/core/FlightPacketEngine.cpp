#include "topology/core/FlightPacketEngine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kit/core/FlightTheme.h"
#include "relay/core/FlightPhaseStyle.h"

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

template <typename List, typename Age>
void dropWhere(List& list, Age tooOld)
{
  list.erase(std::remove_if(list.begin(), list.end(), tooOld), list.end());
}

// Colour of a packet's orbit trace and of the flash it leaves at its destination.
DynColor packetColor(const StarPacket& packet)
{
  if (packet.observed == QLatin1String("error"))
    return FlightTheme::err;
  return packet.returning ? FlightTheme::accent2 : FlightTheme::accent;
}

bool laneBusy(const std::vector<StarPacket>& packets, const QString& originId)
{
  return std::any_of(packets.begin(), packets.end(),
                     [&](const StarPacket& p) { return p.stage == 0 && p.originId() == originId; });
}

}  // namespace

void FlightPacketEngine::noteEventTime(double at, double now)
{
  eventTimes.push_back(at);
  dropWhere(eventTimes, [&](double t) { return t < now - kEventRateWindow; });
}

std::optional<QString> FlightPacketEngine::phase(const QString& callId) const
{
  const auto found = phases_.constFind(callId);
  return found == phases_.cend() ? std::nullopt : std::optional<QString>(found->phase);
}

bool FlightPacketEngine::canReachMachine(const QString& phase, bool phaseSupportAcked)
{
  if (phase == QLatin1String("acked") || phase == QLatin1String("started") || phase == QLatin1String("returned") ||
      phase == QLatin1String("delivered"))
    return true;
  return phase == QLatin1String("dispatched") && !phaseSupportAcked;
}

void FlightPacketEngine::receive(const Event& e, const Context& c)
{
  const FlightPhaseStyle style = FlightPhaseStyle::resolve(e.phase, e.failedAt);
  ageOut(c.now);

  if (style.isBad && std::abs(e.at - c.wallNow) < 5) {
    notes.push_back({style.label, style.color, c.now});
    while (notes.size() > kMaxNotes)
      notes.pop_front();
  }

  if (style.isFinal) {
    for (auto& waiting : queue)
      dropWhere(waiting, [&](const StarPacket& p) { return p.id == e.callId; });
  }

  const auto active = std::find_if(packets.begin(), packets.end(), [&](const StarPacket& p) { return p.id == e.callId; });
  if (active != packets.end()) {
    active->observed = e.phase;
    active->failedAt = e.failedAt;
    if (e.phase == QLatin1String("timeout")) {
      const FlightLayout layout = c.layout();
      const StarNode* origin = visibleNode(active->originId(), !active->returning, layout.nodes);
      const StarNode* destination = visibleNode(active->destinationId(), active->returning, layout.nodes);
      if (origin && destination) {
        if (auto p = packetPoint(*active, *origin, *destination, layout.geometry, c.now))
          active->orbitStart = hubAngle(layout.geometry, *p);
      }
      active->timeoutAt = c.now;
    } else if (e.phase == QLatin1String("error")) {
      if (e.failedAt == QLatin1String("relay")) {
        // The hand-over failed at the hub: shards where the packet was, and a red ring.
        const FlightLayout layout = c.layout();
        const auto find = [&](const QString& id) {
          const auto it = std::find_if(layout.nodes.begin(), layout.nodes.end(),
                                       [&](const StarNode& n) { return n.id == id; });
          return it == layout.nodes.end() ? nullptr : &*it;
        };
        const StarNode* client = find(active->leftId);
        const StarNode* machine = find(active->rightId);
        if (client && machine) {
          if (auto p = packetPoint(*active, *client, *machine, layout.geometry, c.now))
            shards.push_back({hubPoint(layout.geometry, hubAngle(layout.geometry, *p)), c.now});
        }
        ripples.push_back({c.now, FlightTheme::err, 1.0, 1.35, 0.9});
      }
      release(e.callId);
    }
  }

  for (auto& waiting : queue) {
    const auto it = std::find_if(waiting.begin(), waiting.end(), [&](const StarPacket& p) { return p.id == e.callId; });
    if (it != waiting.end()) {
      it->observed = e.phase;
      it->failedAt = e.failedAt;
    }
  }

  const std::optional<QString> previous = phase(e.callId);
  rememberPhase(e.callId, e.phase);
  limitPhases(c.now, e.callId);

  if (std::abs(e.at - c.wallNow) >= 5)
    return;

  const bool machineFailure = e.failedAt == QLatin1String("machine") || e.failedAt == QLatin1String("folder");
  DynColor color;
  bool returning = false;
  if (e.phase == QLatin1String("received") && !previous) {
    color = FlightTheme::accent;
  } else if (e.phase == QLatin1String("returned") && previous != QStringLiteral("returned")) {
    color = FlightTheme::accent2;
    returning = true;
  } else if (e.phase == QLatin1String("error") && machineFailure && previous != QStringLiteral("error")) {
    color = FlightTheme::err;
    returning = true;
  } else {
    return;
  }

  const QString& originId = returning ? e.machineId : e.clientId;
  const QString& destinationId = returning ? e.clientId : e.machineId;
  flashes.insert(originId, {c.now, color});
  phases_[e.callId].effectAt = c.now;

  if (!c.motionAllowed || !c.visible) {
    flashes.insert(destinationId, {c.now, color});
    return;
  }

  StarPacket packet;
  packet.id = e.callId;
  packet.leftId = e.clientId;
  packet.rightId = e.machineId;
  packet.returning = returning;
  packet.conversationId = e.conversationId;
  packet.bindingId = e.bindingId;
  packet.observed = e.phase;
  packet.failedAt = e.failedAt;
  packet.started = c.now;
  packet.hold = 0.12 + 0.35 * c.random();
  startPacket(std::move(packet), c.now);
}

void FlightPacketEngine::startPacket(StarPacket packet, double now)
{
  if (std::any_of(packets.begin(), packets.end(), [&](const StarPacket& p) { return p.id == packet.id; }))
    release(packet.id);
  const QString originId = packet.originId();
  if (!laneBusy(packets, originId)) {
    packets.push_back(std::move(packet));
    return;
  }
  std::vector<StarPacket>& waiting = queue[originId];
  if (int(waiting.size()) >= kQueuePerOrigin) {
    Merge& merge = merged[originId];
    merge = {merge.count + 1, now};
    return;
  }
  waiting.push_back(std::move(packet));
}

void FlightPacketEngine::release(const QString& callId)
{
  const auto first = std::find_if(packets.begin(), packets.end(), [&](const StarPacket& p) { return p.id == callId; });
  if (first == packets.end())
    return;
  const QString originId = first->originId();
  dropWhere(packets, [&](const StarPacket& p) { return p.id == callId; });
  startNext(originId);
}

void FlightPacketEngine::startNext(const QString& originId)
{
  if (laneBusy(packets, originId))
    return;
  const auto waiting = queue.find(originId);
  if (waiting == queue.end())
    return;
  if (waiting->empty()) {
    queue.erase(waiting);
    return;
  }
  StarPacket next = std::move(waiting->front());
  waiting->erase(waiting->begin());
  if (waiting->empty())
    queue.erase(waiting);
  packets.push_back(std::move(next));
}

void FlightPacketEngine::clearTraffic()
{
  packets.clear();
  queue.clear();
  afterglows.clear();
  ripples.clear();
}


void FlightPacketEngine::endTrafficInFlashes(double now)
{
  for (const StarPacket& packet : packets) {
    const DynColor color = packetColor(packet);
    flashes.insert(packet.leftId, {now, color});
    flashes.insert(packet.rightId, {now, color});
  }
  clearTraffic();
}

void FlightPacketEngine::ageOut(double now)
{
  dropWhere(ripples, [&](const Ripple& r) { return now - r.start > r.lifetime; });
  dropWhere(notes, [&](const Note& n) { return now - n.time > kNoteLife; });
  dropWhere(afterglows, [&](const Afterglow& a) { return now - a.time > kAfterglowLife; });
  dropWhere(shards, [&](const Shard& s) { return now - s.time > kShardLife; });
  flashes.removeIf([&](QHash<QString, Flash>::iterator it) { return !(now - it->time < kFlashLife); });
  merged.removeIf([&](QHash<QString, Merge>::iterator it) { return !(now - it->time < kMergeLife); });
  dropWhere(eventTimes, [&](double t) { return t < now - kEventRateWindow; });
}

void FlightPacketEngine::rememberPhase(const QString& callId, const QString& phase)
{
  PhaseEntry& entry = phases_[callId];
  entry.phase = phase;
  entry.used = ++phaseUses_;
}

bool FlightPacketEngine::onScreen(const QString& callId, const PhaseEntry& entry, double now) const
{
  if (now - entry.effectAt < kEffectMemory)
    return true;
  const auto hasCall = [&](const StarPacket& p) { return p.id == callId; };
  if (std::any_of(packets.begin(), packets.end(), hasCall))
    return true;
  return std::any_of(queue.cbegin(), queue.cend(), [&](const std::vector<StarPacket>& waiting) {
    return std::any_of(waiting.begin(), waiting.end(), hasCall);
  });
}

void FlightPacketEngine::limitPhases(double now, const QString& keep)
{
  if (phases_.size() <= kMaxPhases)
    return;
  // Forget the least recently used calls in one batch, down to seven eighths of the limit, never a call
  // whose packet or effects are still on screen (a repeated phase of it must not animate again).
  std::vector<std::pair<std::uint64_t, QString>> candidates;
  for (auto it = phases_.cbegin(); it != phases_.cend(); ++it) {
    if (it.key() != keep && !onScreen(it.key(), *it, now))
      candidates.emplace_back(it->used, it.key());
  }
  const auto excess = std::min(std::size_t(phases_.size() - kMaxPhases * 7 / 8), candidates.size());
  std::nth_element(candidates.begin(), candidates.begin() + qsizetype(excess), candidates.end());
  for (std::size_t i = 0; i < excess; ++i)
    phases_.remove(candidates[i].second);
}

std::optional<double> FlightPacketEngine::beginFrame(double now, bool visible)
{
  if (!visible) {
    clearTraffic();  // out of sight nothing travels, and nothing is replayed later
    lastFrame = now;
    return std::nullopt;
  }
  const double dt = std::clamp(now - lastFrame, 0.0, 0.05);
  lastFrame = now;
  time += dt;
  dropWhere(eventTimes, [&](double t) { return t < now - kEventRateWindow; });
  return dt;
}

void FlightPacketEngine::advance(double dt, const Context& c, const FlightLayout& layout, FlightRelayState relayState,
                                 bool phaseSupportAcked)
{
  const double now = c.now;
  const bool away = relayState == FlightRelayState::reconnecting || relayState == FlightRelayState::offline;
  const bool searching = relayState == FlightRelayState::searching;

  // The hub decoration turns faster with more traffic, stops while the relay is away.
  double speed = 0;
  if (c.motionAllowed && !away)
    speed = searching ? 3.2 : 1 + std::min(1.6, double(eventTimes.size()) / 5 * 0.35);
  particleTime += dt * speed;
  rot1 += dt * kTwoPi / -26 * speed;
  rot2 += dt * kTwoPi / 42 * speed;

  if (c.motionAllowed && !away) {
    const double interval = searching ? 1.5 : 2.6;
    if (now - lastIdleRipple >= interval) {
      lastIdleRipple = now;
      ripples.push_back({now, FlightTheme::accent, 0.12, 1.8, searching ? 4.0 : 7.0, true});
    }
  }

  ageOut(now);

  StarRouteGeometry route = layout.routeGeometry();
  if (packetGeometry && *packetGeometry != route) {
    packets.clear();
    queue.clear();
    afterglows.clear();
  }
  packetGeometry = std::move(route);

  motePhases.removeIf([&](QHash<QString, double>::iterator it) {
    return std::none_of(layout.nodes.begin(), layout.nodes.end(), [&](const StarNode& n) { return n.id == it.key(); });
  });
  if (c.motionAllowed && relayState == FlightRelayState::connected) {
    for (const StarNode& node : layout.nodes) {
      if (node.standby)
        continue;
      double boost = 1;
      if (const auto flash = flashes.constFind(node.id); flash != flashes.cend())
        boost = 1 + 6 * std::max(0.0, 1 - (now - flash->time) / kFlashLife);
      double& mote = motePhases[node.id];
      mote = std::fmod(mote + dt * 0.06 * boost, 1.0);
    }
  }

  const FlightHub::Geometry& g = layout.geometry;
  std::vector<QString> finished;
  std::vector<QString> lanesFreed;
  const std::size_t count = packets.size();
  for (std::size_t i = 0; i < count; ++i) {
    StarPacket p = packets[i];
    const StarNode* origin = visibleNode(p.originId(), !p.returning, layout.nodes);
    const StarNode* destination = visibleNode(p.destinationId(), p.returning, layout.nodes);
    if (!origin || !destination) {
      finished.push_back(p.id);
      continue;
    }
    if (p.timeoutAt) {
      if (now - *p.timeoutAt > kTimeoutCoast)
        finished.push_back(p.id);
    } else {
      switch (p.stage) {
      case 0: {
        const StarCurve out = curve(*origin, g, p.originChildId());
        p.t += dt / starTravelTime(out);
        if (p.t >= 1) {
          p.t = 0;
          p.stage = 1;
          p.orbitStart = hubAngle(g, out[3]);
          p.orbitEnd = hubAngle(g, curve(*destination, g, p.destinationChildId())[3]);
          while (p.orbitEnd <= p.orbitStart)
            p.orbitEnd += kTwoPi;
          lanesFreed.push_back(p.originId());
          ripples.push_back({now, p.returning ? FlightTheme::accent2 : FlightTheme::accent, 1.0, 1.45, 1.2});
        }
        break;
      }
      case 1:
        p.t += dt / (0.28 + 0.24 * (p.orbitEnd - p.orbitStart) / std::numbers::pi);
        if (p.t >= 1) {
          afterglows.push_back({p.orbitStart, p.orbitEnd, packetColor(p), now});
          p.t = 0;
          p.stage = 2;
        }
        break;
      case 2:
        p.t += dt;
        if (p.t >= p.hold) {
          p.t = 0;
          p.stage = p.returning || canReachMachine(p.observed, phaseSupportAcked) ? 3 : 4;
          p.waitingSince = now;
        }
        break;
      case 3:
        p.t += dt / starTravelTime(curve(*destination, g, p.destinationChildId()));
        if (p.t >= 1) {
          flashes.insert(destination->id, {now, packetColor(p)});
          finished.push_back(p.id);
        }
        break;
      case 4:
        if (canReachMachine(p.observed, phaseSupportAcked)) {
          p.stage = 3;
          p.t = 0;
        } else if (p.observed == QLatin1String("canceled") || now - p.waitingSince > kMaxHubWait) {
          // The call will never report reaching the machine: do not keep the packet at the hub for good.
          finished.push_back(p.id);
        }
        break;
      default:
        break;
      }
    }
    if (const auto point = packetPoint(p, *origin, *destination, g, now)) {
      p.trail.emplace_back(*point, now);
      dropWhere(p.trail, [&](const std::pair<KitPoint, double>& entry) { return now - entry.second > 0.21; });
    }
    packets[i] = std::move(p);
  }
  for (const QString& id : finished)
    release(id);
  for (const QString& originId : lanesFreed)
    startNext(originId);
}

bool FlightPacketEngine::callEffectsShowing() const
{
  const bool queued = std::any_of(queue.cbegin(), queue.cend(), [](const auto& list) { return !list.empty(); });
  const bool callRipples = std::any_of(ripples.cbegin(), ripples.cend(), [](const Ripple& r) { return !r.idle; });
  return !flashes.isEmpty() || callRipples || !notes.empty() || !afterglows.empty() || !shards.empty() ||
         !packets.empty() || queued || !merged.isEmpty();
}
