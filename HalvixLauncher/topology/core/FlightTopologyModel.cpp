#include "topology/core/FlightTopologyModel.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSysInfo>

#include <algorithm>
#include <cmath>

#include "kit/core/FlightTheme.h"
#include "kit/core/MediaClock.h"
#include "kit/core/Motion.h"
#include "relay/core/FlightPhaseStyle.h"
#include "topology/core/FlightDrawerStatus.h"
#include "topology/core/StarNodes.h"

namespace {

const QString kClientKind = QStringLiteral("AI 客户端");
const QString kMachineKind = QStringLiteral("机器");

FlightTopologyModel::Environment withDefaults(FlightTopologyModel::Environment env)
{
  if (!env.mediaTime)
    env.mediaTime = [] { return ::mediaTime(); };
  if (!env.now)
    env.now = [] { return double(QDateTime::currentMSecsSinceEpoch()) / 1000; };
  if (!env.random)
    env.random = [] { return QRandomGenerator::global()->generateDouble(); };
  if (!env.motionAllowed)
    env.motionAllowed = [] { return flightMotionAllowed(); };
  if (!env.animationVisible)
    env.animationVisible = [] { return false; };
  if (!env.hostName)
    env.hostName = [] { return QSysInfo::machineHostName(); };
  return env;
}

}  // namespace

QString FlightTopologyModel::statisticsKey(const StarNode& node)
{
  return (node.left ? QStringLiteral("account:") : QStringLiteral("machine:")) + node.id;
}

FlightTopologyModel::FlightTopologyModel(const QSettings& defaults, bool sandboxPreview, Environment environment)
    : env_(withDefaults(std::move(environment))),
      sandboxPreview_(sandboxPreview),
      observationStarted_(env_.now())
{
  leftOrder = defaults.value(kLeftOrderKey).toStringList();
  rightOrder = defaults.value(kRightOrderKey).toStringList();
  engine_.lastFrame = env_.mediaTime();
}

void FlightTopologyModel::requestDisplay() const
{
  if (onNeedsDisplay)
    onNeedsDisplay();
}

QString FlightTopologyModel::selectedKind() const
{
  return selected && selected->left ? QStringLiteral("account") : QStringLiteral("machine");
}

void FlightTopologyModel::setSnapshot(FlightTopologySnapshot snapshot)
{
  snapshot_ = std::move(snapshot);
  ++snapshotVersion_;
  // Filled from the back so that the first of equal ids wins.
  conversationIndex_.clear();
  for (std::size_t i = snapshot_.conversations.size(); i-- > 0;)
    conversationIndex_.insert(snapshot_.conversations[i].id, i);
  bindingIndex_.clear();
  for (std::size_t i = snapshot_.bindings.size(); i-- > 0;)
    bindingIndex_.insert(snapshot_.bindings[i].id, i);
  if (onSnapshotChanged)
    onSnapshotChanged();

  const auto hasId = [](const std::vector<FlightTopologyNode>& list, const QString& id) {
    return std::any_of(list.begin(), list.end(), [&](const FlightTopologyNode& n) { return n.id == id; });
  };
  if (focusedLeft && !hasId(snapshot_.clients, *focusedLeft))
    focusedLeft.reset();
  if (focusedRight && !hasId(snapshot_.machines, *focusedRight))
    focusedRight.reset();

  updateObservedStats();

  const FlightTime wallNow = env_.now();
  if (snapshot_.generatedAt && snapshot_.wirePayload.contains(QStringLiteral("calls"))) {
    const FlightTime generatedAt = *snapshot_.generatedAt;
    liveCallPhases_.removeIf([&](QHash<QString, LivePhase>::iterator it) { return !(it->at > generatedAt); });
  } else {
    pruneLivePhases(wallNow);
  }

  if (selected) {
    const std::vector<StarNode> all = nodes();
    const bool present = std::any_of(all.begin(), all.end(), [&](const StarNode& n) {
      return n.id == selected->id && n.left == selected->left;
    });
    if (!present) {
      selected.reset();
      drawer_.hidden = true;
      const auto focused = std::find_if(all.begin(), all.end(), [&](const StarNode& n) {
        return n.left ? n.id == focusedLeft : n.id == focusedRight;
      });
      if (focused != all.end()) {
        selected = *focused;
        if (onSelect)
          onSelect(selectedKind(), focused->id, focused->name);
      } else if (onClear) {
        onClear();
      }
      if (onDrawerChanged)
        onDrawerChanged();
    }
  }

  refreshDrawer();
  requestDisplay();
}

void FlightTopologyModel::updateLocal(const std::vector<bool>& checks)
{
  checks_ = checks;
  if (snapshot_.clientsKnown)
    return;
  FlightTopologyNode mac;
  mac.name = env_.hostName();
  mac.status = QStringLiteral("连接状态待确认");
  mac.symbol = QStringLiteral("laptopcomputer");
  mac.local = true;
  mac.trust = QStringLiteral("verified");
  FlightTopologySnapshot placeholder;
  placeholder.machines.push_back(std::move(mac));
  setSnapshot(std::move(placeholder));
}

const FlightConversation* FlightTopologyModel::conversation(const QString& id) const
{
  const auto found = conversationIndex_.constFind(id);
  return found == conversationIndex_.cend() ? nullptr : &snapshot_.conversations[*found];
}

const FlightBinding* FlightTopologyModel::binding(const QString& id) const
{
  const auto found = bindingIndex_.constFind(id);
  return found == bindingIndex_.cend() ? nullptr : &snapshot_.bindings[*found];
}

void FlightTopologyModel::highlight(const std::optional<QString>& conversationId)
{
  std::optional<QString> client;
  if (const FlightConversation* found = conversationId ? conversation(*conversationId) : nullptr)
    client = found->clientId;
  setHovered(client);
  requestDisplay();
}

void FlightTopologyModel::backgroundChanged(const QString& id, const QString& conversationId, const QString& state)
{
  FlightTopologySnapshot copy = snapshot_;
  for (FlightTopologyNode& machine : copy.machines) {
    const auto program = std::find_if(machine.background.begin(), machine.background.end(), [&](const auto& p) {
      return p.id == id && p.conversationId == conversationId;
    });
    if (program != machine.background.end())
      program->state = state;
  }
  setSnapshot(std::move(copy));
}

void FlightTopologyModel::recordCompletedWrite(const QString& bindingId, const QString& callId, FlightTime at)
{
  const FlightTime now = env_.now();
  const double age = now - at;
  if (!(age >= 0 && age <= kWriteWindow))
    return;
  writeCompletions_.removeIf([&](QHash<QString, std::vector<WriteCompletion>>::iterator it) {
    std::erase_if(*it, [&](const WriteCompletion& w) { return now - w.at > kWriteWindow; });
    return it->empty();
  });
  std::vector<WriteCompletion>& list = writeCompletions_[bindingId];
  if (std::any_of(list.begin(), list.end(), [&](const WriteCompletion& w) { return w.call == callId; }))
    return;
  list.push_back({callId, at});
  requestDisplay();
}

int FlightTopologyModel::recentWriteCount(const QString& bindingId) const
{
  const FlightTime now = env_.now();
  const auto found = writeCompletions_.constFind(bindingId);
  if (found == writeCompletions_.cend())
    return 0;
  return int(std::count_if(found->begin(), found->end(), [&](const WriteCompletion& w) {
    return now - w.at >= 0 && now - w.at <= kWriteWindow;
  }));
}

std::vector<StarNode> FlightTopologyModel::nodes() const
{
  const FlightTime now = env_.now();
  // Rows read "today" differently from earlier days. The day is looked up once a day: every lookup of the local
  // time can cost a check of the time-zone file, and the cards are asked for several times a frame.
  if (!(now >= daySpan_.first && now < daySpan_.second)) {
    day_ = starNodeDay(now);
    daySpan_ = starNodeDaySpan(now);
  }
  const qint64 day = day_;
  const NodeCache* cache = nodeCache_ ? &*nodeCache_ : nullptr;
  if (!cache || cache->snapshotVersion != snapshotVersion_ || cache->day != day || cache->leftOrder != leftOrder ||
      cache->rightOrder != rightOrder)
    nodeCache_ = NodeCache{snapshotVersion_, leftOrder, rightOrder, day,
                           buildStarNodes(snapshot_, leftOrder, rightOrder, now)};
  return nodeCache_->nodes;
}

void FlightTopologyModel::updateObservedStats()
{
  const FlightTime now = env_.now();
  QSet<QString> live;
  if (relayState_ == FlightRelayState::connected) {
    for (const StarNode& node : nodes()) {
      if (node.online == true)
        live.insert(statisticsKey(node));
    }
  }
  onlineStarted_.removeIf([&](QHash<QString, FlightTime>::iterator it) {
    if (live.contains(it.key()))
      return false;
    onlineElapsed_[it.key()] += std::max(0.0, now - *it);
    return true;
  });
  for (const QString& key : live) {
    if (!onlineStarted_.contains(key))
      onlineStarted_.insert(key, now);
  }

  for (const FlightCall& call : snapshot_.calls) {
    if (call.receivedAt < observationStarted_)
      continue;
    const FlightConversation* from = conversation(call.conversationId);
    const FlightBinding* to = binding(call.bindingId);
    if (from && to)
      observeCall(call.id, from->clientId, to->machineId);
  }
}

void FlightTopologyModel::observeCall(const QString& callId, const QString& clientId, const QString& machineId)
{
  observedCalls_.insert(QStringLiteral("account:") + clientId, callId);
  observedCalls_.insert(QStringLiteral("machine:") + machineId, callId);
}

std::optional<double> FlightTopologyModel::observedOnline(const QString& key) const
{
  const auto elapsed = onlineElapsed_.constFind(key);
  const auto started = onlineStarted_.constFind(key);
  if (elapsed == onlineElapsed_.cend() && started == onlineStarted_.cend())
    return std::nullopt;
  double seconds = elapsed == onlineElapsed_.cend() ? 0 : *elapsed;
  if (started != onlineStarted_.cend())
    seconds += std::max(0.0, env_.now() - *started);
  return seconds;
}

int FlightTopologyModel::activeCallCount() const
{
  QHash<QString, QString> phases;
  for (const FlightCall& call : snapshot_.calls)
    phases.insert(call.id, call.phase);
  for (auto it = liveCallPhases_.cbegin(); it != liveCallPhases_.cend(); ++it)
    phases.insert(it.key(), it->phase);
  return int(std::count_if(phases.cbegin(), phases.cend(),
                           [](const QString& phase) { return !FlightPhaseStyle::resolve(phase).isFinal; }));
}

void FlightTopologyModel::refreshDrawer()
{
  if (!selected)
    return;
  const std::vector<StarNode> all = nodes();
  const auto fresh = std::find_if(all.begin(), all.end(), [&](const StarNode& n) {
    return n.id == selected->id && n.left == selected->left;
  });
  if (fresh == all.end())
    return;
  selected = *fresh;

  const FlightDrawerStatus status = flightDrawerStatus(*selected, relayState_);
  FlightNodeDrawerContent content;
  content.kind = selected->left ? kClientKind : kMachineKind;
  content.id = selected->id;
  content.name = selected->name;
  content.subtitle = selected->subtitle;
  content.status = status.text;
  content.statusColor = status.color;
  content.inflight = selected->inflight;
  content.children = selected->children;
  const QString key = statisticsKey(*selected);
  content.onlineSeconds = observedOnline(key);
  content.observedCalls = observedCalls_.count(key);

  if (!drawer_.content || drawer_.content->id != content.id || drawer_.content->kind != content.kind)
    drawer_.childScroll = 0;
  drawer_.content = std::move(content);
  if (onDrawerChanged)
    onDrawerChanged();
}

QString FlightTopologyModel::drawerAccessibilityLabel() const
{
  if (!drawer_.content)
    return QStringLiteral("节点详情");
  const FlightNodeDrawerContent& c = *drawer_.content;
  return c.kind + QStringLiteral("，") + c.name + QStringLiteral("，") + c.status;
}

void FlightTopologyModel::setRelayState(FlightRelayState state)
{
  relayState_ = state;
  updateObservedStats();
  refreshDrawer();
  if (state == FlightRelayState::reconnecting || state == FlightRelayState::offline)
    engine_.clearTraffic();
  requestDisplay();
}

void FlightTopologyModel::motionChanged()
{
  if (!env_.motionAllowed())
    engine_.endTrafficInFlashes(env_.mediaTime());
  requestDisplay();
}

FlightPacketEngine::Context FlightTopologyModel::animationContext(double mediaNow) const
{
  FlightPacketEngine::Context context;
  context.now = mediaNow;
  context.wallNow = env_.now();
  context.motionAllowed = env_.motionAllowed();
  context.layout = [this] { return positioned(); };
  context.random = env_.random;
  return context;
}

void FlightTopologyModel::pruneLivePhases(FlightTime now)
{
  liveCallPhases_.removeIf(
      [&](QHash<QString, LivePhase>::iterator it) { return now - it->touched > kLivePhaseLife; });
  lastLivePrune_ = now;
  if (liveCallPhases_.size() <= kMaxLivePhases)
    return;
  // Still too many: the least recently touched go.
  std::vector<std::pair<FlightTime, QString>> byTouch;
  for (auto it = liveCallPhases_.cbegin(); it != liveCallPhases_.cend(); ++it)
    byTouch.emplace_back(it->touched, it.key());
  const auto excess = std::size_t(liveCallPhases_.size() - kMaxLivePhases * 7 / 8);
  std::nth_element(byTouch.begin(), byTouch.begin() + qsizetype(excess), byTouch.end());
  for (std::size_t i = 0; i < excess; ++i)
    liveCallPhases_.remove(byTouch[i].second);
}

void FlightTopologyModel::receive(const QString& conversationId, const QString& bindingId, const QString& kind,
                                  const QString& phase, const std::optional<QString>& failedAt,
                                  const QString& reactionTarget, const QString& callId,
                                  std::optional<bool> successful, std::optional<FlightTime> eventTime)
{
  const double now = env_.mediaTime();
  const FlightTime wallNow = env_.now();
  // Every event may change the picture (a flash, a packet, the event rate).
  const auto display = qScopeGuard([this] { requestDisplay(); });

  if (phase == QLatin1String("returned") && kind == QLatin1String("write") &&
      reactionTarget == QLatin1String("folder") && successful == true)
    recordCompletedWrite(bindingId, callId, eventTime.value_or(wallNow));

  if (eventTime) {
    const double age = wallNow - *eventTime;
    if (age >= 0 && age < 5)
      engine_.noteEventTime(now - age, now);
    const auto stored = liveCallPhases_.constFind(callId);
    if (stored == liveCallPhases_.cend() || !(stored->at > *eventTime))
      liveCallPhases_.insert(callId, {phase, *eventTime, wallNow});
    if (liveCallPhases_.size() > kMaxLivePhases || wallNow - lastLivePrune_ >= 10)
      pruneLivePhases(wallNow);
  }
  const FlightTime at = eventTime.value_or(wallNow);

  const FlightConversation* from = conversation(conversationId);
  const FlightBinding* to = binding(bindingId);
  if (!from || !to)
    return;

  if (eventTime && *eventTime >= observationStarted_ && !callId.isEmpty())
    observeCall(callId, from->clientId, to->machineId);

  FlightPacketEngine::Event event;
  event.callId = callId;
  event.clientId = from->clientId;
  event.machineId = to->machineId;
  event.conversationId = conversationId;
  event.bindingId = bindingId;
  event.phase = phase;
  event.failedAt = failedAt;
  event.at = at;
  FlightPacketEngine::Context context = animationContext(now);
  context.visible = env_.animationVisible();
  engine_.receive(event, context);
}

void FlightTopologyModel::tick(bool visible)
{
  const double now = env_.mediaTime();
  const std::optional<double> dt = engine_.beginFrame(now, visible);
  if (!dt)
    return;
  if (selected) {
    const int second = int(std::floor(engine_.time));
    if (second != drawerLastSecond_) {
      drawerLastSecond_ = second;
      refreshDrawer();
    }
  }
  FlightPacketEngine::Context context = animationContext(now);
  context.visible = visible;
  engine_.advance(*dt, context, positioned(), relayState_, snapshot_.phaseSupportAcked);
  requestDisplay();
}

bool FlightTopologyModel::animating() const
{
  if (env_.motionAllowed() || selected)
    return true;
  return !engine_.ripples.empty() || engine_.callEffectsShowing();
}

bool FlightTopologyModel::onlyAmbientMotion() const
{
  if (!env_.motionAllowed() || selected)
    return false;
  // The search sweeps fast; a relay away pulses instead of turning.
  if (relayState_ != FlightRelayState::idle && relayState_ != FlightRelayState::connected)
    return false;
  if (env_.mediaTime() - hoverChangedAt_ < kFocusFade)
    return false;
  // Calls in the last seconds also turn the hub faster.
  return engine_.eventTimes.empty() && !engine_.callEffectsShowing();
}

std::optional<double> FlightTopologyModel::nextStillChange() const
{
  const double now = env_.mediaTime();
  const FlightTime wallNow = env_.now();
  std::optional<double> next;
  const auto consider = [&](double at) { next = next ? std::min(*next, at) : at; };
  if (!engine_.eventTimes.empty())
    consider(engine_.eventTimes.front() + FlightPacketEngine::kEventRateWindow);
  for (const std::vector<WriteCompletion>& writes : writeCompletions_) {
    for (const WriteCompletion& write : writes) {
      if (write.at + kWriteWindow >= wallNow)
        consider(now + (write.at + kWriteWindow - wallNow));
    }
  }
  if (nodeCache_ && daySpan_.second > wallNow)
    consider(now + (daySpan_.second - wallNow));
  return next;
}

void FlightTopologyModel::setViewSize(double width, double height)
{
  width_ = width;
  height_ = height;
}

FlightLayout FlightTopologyModel::positioned() const
{
  FlightLayoutInputs inputs;
  inputs.width = width_;
  inputs.height = height_;
  inputs.focusedLeft = focusedLeft;
  inputs.focusedRight = focusedRight;
  inputs.leftScroll = leftScroll;
  inputs.rightScroll = rightScroll;
  inputs.bottomReserve = flightLayoutBottomReserve(sandboxPreview_, devPanelExpanded_);
  return positionedLayout(nodes(), inputs);
}

double FlightTopologyModel::focusAlpha(const QString& id) const
{
  return focusAlpha(id, env_.mediaTime());
}

double FlightTopologyModel::focusAlpha(const QString& id, double now) const
{
  return ::focusAlpha(id, hovered_, previousHover_, hoverChangedAt_, now, env_.motionAllowed());
}

void FlightTopologyModel::scrollWheel(double x, double deltaY)
{
  const FlightLayout layout = positioned();
  const bool left = x < width_ / 2;
  double& offset = left ? leftScroll : rightScroll;
  const double maximum = left ? layout.left.maximumScroll : layout.right.maximumScroll;
  offset = std::max(std::min(offset + deltaY, maximum), 0.0);
  requestDisplay();
}

void FlightTopologyModel::setHovered(const std::optional<QString>& id)
{
  if (id == hovered_)
    return;
  previousHover_ = hovered_;
  hovered_ = id;
  hoverChangedAt_ = env_.mediaTime();
}

void FlightTopologyModel::drawerClosePressed()
{
  drawer_.hidden = true;
  if (onDrawerChanged)
    onDrawerChanged();
}

void FlightTopologyModel::drawerViewPressed()
{
  if (selected && onSelect)
    onSelect(selectedKind(), selected->id, selected->name);
}

void FlightTopologyModel::drawerDisconnectPressed()
{
  if (selected && onDisconnectNode)
    onDisconnectNode(selectedKind(), selected->id);
}
