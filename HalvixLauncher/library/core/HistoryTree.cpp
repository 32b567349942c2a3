#include "library/core/HistoryTree.h"

#include "library/core/HistoryRules.h"
#include "shell/core/ReplyFields.h"

#include <QJsonArray>

#include <algorithm>

using namespace history;

QHash<QString, QString> shortDigests(const QStringList& scopes) {
  // Sorting the digests puts the longest shared prefix of each one next to it, so two neighbours decide
  // instead of every pair.
  std::vector<std::pair<QString, QString>> digests;  // digest, scope
  digests.reserve(scopes.size());
  for (const QString& scope : scopes) digests.emplace_back(scopeDigest(scope), scope);
  std::sort(digests.begin(), digests.end());
  auto shared = [](const QString& a, const QString& b) {
    qsizetype n = 0;
    while (n < a.size() && n < b.size() && a.at(n) == b.at(n)) ++n;
    return n;
  };
  QHash<QString, QString> result;
  result.reserve(static_cast<qsizetype>(digests.size()));
  for (size_t i = 0; i < digests.size(); ++i) {
    const QString& digest = digests[i].first;
    qsizetype common = 0;
    // Equal digests belong to equal scopes, which are the same session and do not collide with each other.
    for (size_t j = i; j-- > 0;) {
      if (digests[j].first != digest) {
        common = std::max(common, shared(digest, digests[j].first));
        break;
      }
    }
    for (size_t j = i + 1; j < digests.size(); ++j) {
      if (digests[j].first != digest) {
        common = std::max(common, shared(digest, digests[j].first));
        break;
      }
    }
    const qsizetype length = std::min<qsizetype>(digest.size(), std::max<qsizetype>(4, common + 1));
    result.insert(digests[i].second, digest.left(length));
  }
  return result;
}

namespace {

std::optional<QString> firstOf(const QJsonObject& entry, const QJsonObject& detail, const QStringList& keys,
                               std::optional<QString> (*read)(const QJsonObject&, const QString&)) {
  for (const QString& key : keys) {
    if (auto value = read(entry, key)) return value;
    if (auto value = read(detail, key)) return value;
  }
  return std::nullopt;
}

std::optional<TopologyFacts> topologyEntry(const HistoryTreeInput& input, const QString& sessionId,
                                           const std::optional<QString>& third) {
  QStringList keys{sessionId};
  if (third && *third != sessionId) keys.append(*third);
  std::optional<TopologyFacts> found;
  int hits = 0;
  for (const QString& key : keys) {
    auto it = input.topologyMetadata.constFind(key);
    if (it != input.topologyMetadata.constEnd()) {
      ++hits;
      found = *it;
    }
  }
  return hits == 1 ? found : std::nullopt;
}

std::optional<QString> relayClient(const HistoryTreeInput& input, const QJsonObject& detail) {
  std::optional<QString> name;
  const auto ids = reply::array(detail, QStringLiteral("requestIds"));
  if (!ids) return std::nullopt;
  for (const QJsonValue& id : *ids) {
    if (!id.isString()) continue;
    auto it = input.callClients.constFind(relayCallId(id.toString()));
    if (it == input.callClients.constEnd()) continue;
    if (name && *name != *it) return std::nullopt;
    name = *it;
  }
  return name;
}

}  // namespace

HistoryTree buildHistoryTree(const HistoryTreeInput& input) {
  HistoryTree tree;
  const QHash<QString, QString> shorts = shortDigests(input.sessionOrder);

  QStringList sorted = input.sessionOrder;
  auto latest = [&](const QString& scope) {
    const QJsonValue value = input.sessionsByScope.value(scope).value(QStringLiteral("latestAt"));
    return value.isDouble() ? value.toDouble() : 0.0;
  };
  std::vector<std::pair<double, QString>> keyed;
  keyed.reserve(sorted.size());
  for (const QString& scope : sorted) keyed.emplace_back(latest(scope), scope);
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

  const QDate today = input.now.toTimeZone(input.zone).date();
  QHash<QString, std::shared_ptr<HistoryTreeNode>> groups;
  static const QStringList pathKeys{QStringLiteral("projectPath"), QStringLiteral("folderPath"), QStringLiteral("path")};
  static const QStringList nameKeys{QStringLiteral("projectName"), QStringLiteral("folderName"), QStringLiteral("project")};
  static const QStringList titleKeys{QStringLiteral("title"), QStringLiteral("name"), QStringLiteral("firstMessage"),
                                     QStringLiteral("firstUserMessage"), QStringLiteral("first_message")};
  static const QStringList clientKeys{QStringLiteral("clientName"), QStringLiteral("initiatorName"),
                                      QStringLiteral("client"), QStringLiteral("agent")};

  for (const auto& [ignored, scope] : keyed) {
    auto entryIt = input.sessionsByScope.constFind(scope);
    if (entryIt == input.sessionsByScope.constEnd()) continue;
    const QJsonObject& entry = *entryIt;
    const auto sessionId = reply::text(entry, QStringLiteral("sessionId"));
    if (!sessionId) continue;
    const QJsonObject detail = input.sessionDetails.value(scope);

    const QString time = sessionTimeText(positiveMillis(entry, QStringLiteral("latestAt")), today, input.zone);
    const auto topology = topologyEntry(input, *sessionId, scopeThirdElement(scope));

    const auto folderPath = firstOf(entry, detail, pathKeys, &nonempty);
    const auto folderName = firstOf(entry, detail, nameKeys, &nonempty);
    QString groupName;
    if (folderPath) {
      QString normalised = *folderPath;
      normalised.replace(QLatin1Char('\\'), QLatin1Char('/'));
      groupName = normalised.section(QLatin1Char('/'), -1);
    }
    if (groupName.isEmpty() && folderName) groupName = *folderName;
    if (groupName.isEmpty() && topology) groupName = topology->project;
    if (groupName.isEmpty()) groupName = QStringLiteral("其他");
    const QString identity = folderPath ? *folderPath : groupName;
    auto& group = groups[identity];
    if (!group) {
      group = std::make_shared<HistoryTreeNode>(QStringLiteral("project:") + identity, groupName,
                                                HistoryTreeNode::Kind::group, QStringLiteral("folder"), std::nullopt,
                                                std::nullopt);
      tree.roots.push_back(group);
    }

    std::optional<QString> candidate;
    for (const QString& key : titleKeys) {
      if ((candidate = displayText(entry, key))) break;
    }
    auto account = displayText(entry, QStringLiteral("account"));
    if (account && (*account == QStringLiteral("本地模拟") || *account == QStringLiteral("未标记"))) account.reset();
    QString title;
    if (topology && topology->title) {
      title = *topology->title;
    } else if (candidate) {
      title = *candidate;
    } else if (account) {
      title = *account + QStringLiteral(" · ") + shorts.value(scope);
    } else {
      title = *sessionId;
    }

    std::optional<QString> client = firstOf(entry, detail, clientKeys, &displayText);
    if (!client && topology) client = topology->client;
    if (!client) client = relayClient(input, detail);

    auto node = std::make_shared<HistoryTreeNode>(QStringLiteral("session:") + scope, title,
                                                  HistoryTreeNode::Kind::session,
                                                  QStringLiteral("bubble.left.and.bubble.right"), scope,
                                                  sessionHelp(entry));
    node->subtitle = client ? *client + QStringLiteral(" · ") + time : time;
    group->add(node);
    tree.byScope.insert(scope, node.get());
  }

  if (input.unassignedCount >= 1) {
    auto node = std::make_shared<HistoryTreeNode>(QStringLiteral("unassigned"), QStringLiteral("未关联会话的记录"),
                                                  HistoryTreeNode::Kind::unassigned, QStringLiteral("tray"),
                                                  unassignedScope,
                                                  QStringLiteral("这些记录未保存会话 ID，无法可靠归入某段对话。"));
    tree.byScope.insert(unassignedScope, node.get());
    tree.roots.push_back(node);
  }
  if (input.hasMore) {
    tree.roots.push_back(std::make_shared<HistoryTreeNode>(QStringLiteral("more"), QStringLiteral("加载更多会话…"),
                                                           HistoryTreeNode::Kind::more, QStringLiteral("ellipsis.circle"),
                                                           std::nullopt, std::nullopt));
  }
  return tree;
}
