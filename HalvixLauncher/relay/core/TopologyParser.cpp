#include "relay/core/TopologyParser.h"

#include "relay/core/InternetDateTime.h"
#include "relay/core/JsonMembers.h"
#include "relay/core/MachineOrder.h"

#include <QSet>

#include <algorithm>

namespace json = relay_json;

namespace {

class ElementReader {
 public:
  explicit ElementReader(double offset) : offset_(offset) {}

  std::optional<FlightTime> date(const QJsonObject& object, const char* key) const {
    const auto time = readJsonDate(object.value(QLatin1StringView(key)));
    if (!time) return std::nullopt;
    return *time + offset_;
  }

  std::optional<FlightTopologyNode> client(const QJsonObject& object) const {
    const auto id = json::text(object, "id");
    const auto name = json::text(object, "name");
    if (!id || !name) return std::nullopt;
    FlightTopologyNode node;
    node.id = *id;
    node.name = *name;
    node.online = json::boolean(object, "connected");
    node.status = !node.online ? QStringLiteral("状态未知") : *node.online ? QStringLiteral("已连接") : QStringLiteral("离线");
    node.symbol = QStringLiteral("circle");
    const auto trust = json::text(object, "trust");
    if (trust && (*trust == u"verified" || *trust == u"user-confirmed" || *trust == u"self-reported")) {
      node.trust = *trust;
    } else if (json::boolean(object, "selfReported").value_or(false)) {
      node.trust = QStringLiteral("self-reported");
    } else {
      node.trust = QStringLiteral("verified");
    }
    node.productKey = json::text(object, "productKey").value_or(*name);
    node.label = json::text(object, "label").value_or(QString());
    node.fullName = json::text(object, "fullName").value_or(QString());
    node.accountState = json::text(object, "state");
    return node;
  }

  std::optional<FlightTopologyNode> machine(const QJsonObject& object, const QString& selfId) const {
    const auto id = json::text(object, "id");
    const auto name = json::text(object, "name");
    if (!id || !name) return std::nullopt;
    FlightTopologyNode node;
    node.id = *id;
    node.name = *name;
    node.local = *id == selfId;
    if (const auto isSelf = json::boolean(object, "isSelf"); isSelf && *isSelf != node.local) return std::nullopt;
    node.online = json::boolean(object, "online");
    node.status = !node.online ? QStringLiteral("状态未知") : *node.online ? QStringLiteral("在线") : QStringLiteral("离线");
    node.symbol = machineSymbol(json::text(object, "platform"));
    node.trust = QStringLiteral("verified");
    for (const QJsonObject& entry : json::objects(object, "background").value_or(std::vector<QJsonObject>{})) {
      if (auto program = backgroundProgram(entry)) node.background.push_back(std::move(*program));
    }
    return node;
  }

  std::optional<FlightConversation> conversation(const QJsonObject& object) const {
    const auto id = json::text(object, "id");
    const auto clientId = json::text(object, "clientId");
    const auto lane = json::integer(object, "lane");
    const auto state = json::text(object, "state");
    if (!id || !clientId || !lane || !state) return std::nullopt;
    FlightConversation conversation;
    conversation.id = *id;
    conversation.clientId = *clientId;
    conversation.lane = *lane;
    conversation.state = *state;
    conversation.laneVariant = json::integer(object, "laneVariant").value_or(0);
    conversation.lastPhase = json::text(object, "lastPhase");
    conversation.inflightCount = json::integer(object, "inflightCount").value_or(0);
    conversation.phaseStartedAt = date(object, "lastEventAt");
    conversation.startedAt = date(object, "startedAt");
    conversation.lastReturnedAt = date(object, "lastReturnedAt");
    conversation.anonymous = json::boolean(object, "anonymous").value_or(false);
    return conversation;
  }

  std::optional<FlightBinding> binding(const QJsonObject& object) const {
    const auto id = json::text(object, "id");
    const auto machineId = json::text(object, "machineId");
    const auto kind = json::text(object, "kind");
    const auto label = json::text(object, "label");
    const auto state = json::text(object, "state");
    if (!id || !machineId || !kind || !label || !state) return std::nullopt;
    return FlightBinding{*id, *machineId, *kind, *label, *state, json::text(object, "lastPhase"),
                         json::integer(object, "inflightCount").value_or(0), date(object, "lastEventAt")};
  }

  std::optional<FlightLink> link(const QJsonObject& object) const {
    const auto id = json::text(object, "id");
    const auto conversationId = json::text(object, "conversationId");
    const auto bindingId = json::text(object, "bindingId");
    const auto state = json::text(object, "state");
    if (!id || !conversationId || !bindingId || !state) return std::nullopt;
    FlightLink link;
    link.id = *id;
    link.conversationId = *conversationId;
    link.bindingId = *bindingId;
    link.state = *state;
    link.lastPhase = json::text(object, "lastPhase");
    link.inflightCount = json::integer(object, "inflightCount").value_or(0);
    link.lastEventAt = date(object, "lastEventAt");
    return link;
  }

  std::optional<FlightCall> call(const QJsonObject& object) const {
    const auto id = json::text(object, "callId");
    const auto conversationId = json::text(object, "conversationId");
    const auto bindingId = json::text(object, "bindingId");
    const auto linkId = json::text(object, "linkId");
    const auto op = json::text(object, "op");
    const auto phase = json::text(object, "phase");
    const auto progressPhase = json::text(object, "progressPhase");
    const auto receivedAt = date(object, "receivedAt");
    const auto lastPhaseAt = date(object, "lastPhaseAt");
    if (!id || !conversationId || !bindingId || !linkId || !op || !phase || !progressPhase || !receivedAt ||
        !lastPhaseAt) {
      return std::nullopt;
    }
    return FlightCall{*id, *conversationId, *bindingId, *linkId, *op,
                      json::text(object, "reactionTarget").value_or(QStringLiteral("unknown")), *phase,
                      *progressPhase, *receivedAt, *lastPhaseAt, date(object, "startedAt")};
  }

 private:
  static QString machineSymbol(const std::optional<QString>& platform) {
    const QString lowered = platform.value_or(QString()).toLower();
    if (lowered.contains(u"linux") || lowered.contains(u"server")) return QStringLiteral("server.rack");
    if (lowered.contains(u"desktop")) return QStringLiteral("desktopcomputer");
    return QStringLiteral("laptopcomputer");
  }

  std::optional<FlightBackgroundProgram> backgroundProgram(const QJsonObject& object) const {
    const auto id = json::text(object, "id");
    const auto conversationId = json::text(object, "conversationId");
    const auto label = json::text(object, "label");
    const auto startedAt = date(object, "startedAt");
    const auto state = json::text(object, "state");
    if (!id || !conversationId || !label || !startedAt || !state) return std::nullopt;
    return FlightBackgroundProgram{*id, *conversationId, *label, *startedAt, *state};
  }

  double offset_;
};

// Converts every element of `objects`; none at all when one of them is malformed.
template <typename Element, typename Convert>
std::optional<std::vector<Element>> convertAll(const std::vector<QJsonObject>& objects, Convert convert) {
  std::vector<Element> result;
  result.reserve(objects.size());
  for (const QJsonObject& object : objects) {
    auto element = convert(object);
    if (!element) return std::nullopt;
    result.push_back(std::move(*element));
  }
  return result;
}

template <typename Element, typename Key>
bool idsUnique(const std::vector<Element>& elements, Key key) {
  QSet<QString> ids;
  ids.reserve(static_cast<qsizetype>(elements.size()));
  for (const Element& element : elements) {
    const QString& id = key(element);
    if (ids.contains(id)) return false;
    ids.insert(id);
  }
  return true;
}

template <typename Element>
QSet<QString> idSet(const std::vector<Element>& elements) {
  QSet<QString> ids;
  ids.reserve(static_cast<qsizetype>(elements.size()));
  for (const Element& element : elements) ids.insert(element.id);
  return ids;
}

bool callsMatchLinks(const std::vector<FlightCall>& calls, const std::vector<FlightLink>& links) {
  QHash<QString, const FlightLink*> linksById;
  linksById.reserve(static_cast<qsizetype>(links.size()));
  // The first link of an id, as a search through the list would find it; duplicates fail later anyway.
  for (const FlightLink& link : links) linksById.insert(link.id, &link);
  for (const FlightCall& call : calls) {
    const FlightLink* link = linksById.value(call.linkId);
    if (link == nullptr || link->conversationId != call.conversationId || link->bindingId != call.bindingId) {
      return false;
    }
  }
  return true;
}

bool referencesResolve(const FlightTopologySnapshot& snapshot) {
  const QSet<QString> clientIds = idSet(snapshot.clients);
  const QSet<QString> machineIds = idSet(snapshot.machines);
  const QSet<QString> conversationIds = idSet(snapshot.conversations);
  const QSet<QString> bindingIds = idSet(snapshot.bindings);
  for (const FlightConversation& conversation : snapshot.conversations) {
    if (!clientIds.contains(conversation.clientId)) return false;
  }
  for (const FlightBinding& binding : snapshot.bindings) {
    if (!machineIds.contains(binding.machineId)) return false;
  }
  for (const FlightLink& link : snapshot.links) {
    if (!conversationIds.contains(link.conversationId) || !bindingIds.contains(link.bindingId)) return false;
  }
  return true;
}

}  // namespace

std::optional<FlightTopologySnapshot> parseTopologyDocument(const QJsonObject& document, const QString& selfId,
                                                            double serverClockOffset) {
  const auto selfMachineId = json::text(document, "selfMachineId");
  if (!selfMachineId || *selfMachineId != selfId) return std::nullopt;
  const auto generatedAtText = json::text(document, "generatedAt");
  if (!generatedAtText || generatedAtText->isEmpty() || !readInternetDateTime(QStringView(*generatedAtText))) {
    return std::nullopt;
  }
  const auto clients = json::objects(document, "clients");
  const auto machines = json::objects(document, "machines");
  const auto conversations = json::objects(document, "conversations");
  const auto bindings = json::objects(document, "bindings");
  const auto links = json::objects(document, "links");
  if (!clients || !machines || !conversations || !bindings || !links) return std::nullopt;
  const std::vector<QJsonObject> calls = json::objects(document, "calls").value_or(std::vector<QJsonObject>{});

  const ElementReader reader(serverClockOffset);
  FlightTopologySnapshot snapshot;
  auto convertedClients = convertAll<FlightTopologyNode>(*clients, [&](const QJsonObject& o) { return reader.client(o); });
  auto convertedMachines =
      convertAll<FlightTopologyNode>(*machines, [&](const QJsonObject& o) { return reader.machine(o, selfId); });
  auto convertedConversations =
      convertAll<FlightConversation>(*conversations, [&](const QJsonObject& o) { return reader.conversation(o); });
  auto convertedBindings = convertAll<FlightBinding>(*bindings, [&](const QJsonObject& o) { return reader.binding(o); });
  auto convertedLinks = convertAll<FlightLink>(*links, [&](const QJsonObject& o) { return reader.link(o); });
  auto convertedCalls = convertAll<FlightCall>(calls, [&](const QJsonObject& o) { return reader.call(o); });
  if (!convertedClients || !convertedMachines || !convertedConversations || !convertedBindings || !convertedLinks ||
      !convertedCalls) {
    return std::nullopt;
  }
  snapshot.clients = std::move(*convertedClients);
  snapshot.machines = std::move(*convertedMachines);
  snapshot.conversations = std::move(*convertedConversations);
  snapshot.bindings = std::move(*convertedBindings);
  snapshot.links = std::move(*convertedLinks);
  snapshot.calls = std::move(*convertedCalls);

  if (!callsMatchLinks(snapshot.calls, snapshot.links)) return std::nullopt;
  const auto byId = [](const auto& element) -> const QString& { return element.id; };
  if (!idsUnique(snapshot.clients, byId) || !idsUnique(snapshot.machines, byId) ||
      !idsUnique(snapshot.conversations, byId) || !idsUnique(snapshot.bindings, byId) ||
      !idsUnique(snapshot.links, byId) || !idsUnique(snapshot.calls, byId)) {
    return std::nullopt;
  }
  const auto localCount = std::count_if(snapshot.machines.begin(), snapshot.machines.end(),
                                        [](const FlightTopologyNode& machine) { return machine.local; });
  if (localCount != 1) return std::nullopt;
  if (!referencesResolve(snapshot)) return std::nullopt;

  orderMachines(snapshot.machines, snapshot.bindings);
  const QJsonObject phaseSupport = document.value(QLatin1StringView("phaseSupport")).toObject();
  snapshot.phaseSupportAcked = json::boolean(phaseSupport, "acked").value_or(false);
  snapshot.phaseSupportDelivered = json::boolean(phaseSupport, "delivered").value_or(false);
  snapshot.phaseSupportStarted = json::boolean(phaseSupport, "started").value_or(false);
  snapshot.generatedAt = reader.date(document, "generatedAt");
  snapshot.clientsKnown = true;
  snapshot.wirePayload = document;
  return snapshot;
}
