#pragma once
// The session tree of the history sidebar: nodes and how they are derived from the loaded session entries,
// the facts collected from records and the relay context.
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <memory>
#include <optional>
#include <vector>

struct HistoryTreeNode {
  enum class Kind { group, session, unassigned, more };

  HistoryTreeNode(QString key, QString name, Kind kind, QString symbol, std::optional<QString> sessionScope,
                  std::optional<QString> help)
      : key(std::move(key)), name(std::move(name)), kind(kind), symbol(std::move(symbol)),
        sessionScope(std::move(sessionScope)), help(std::move(help)) {}

  void add(const std::shared_ptr<HistoryTreeNode>& child) {
    child->parent = this;
    children.push_back(child);
  }

  QString key;
  QString name;
  Kind kind;
  QString symbol;
  std::optional<QString> sessionScope;
  std::optional<QString> help;
  std::optional<QString> subtitle;
  // Not owning: the group holds its sessions.
  HistoryTreeNode* parent = nullptr;
  std::vector<std::shared_ptr<HistoryTreeNode>> children;
};
using HistoryTreeNodes = std::vector<std::shared_ptr<HistoryTreeNode>>;

// Relay conversation facts under one key.
struct TopologyFacts {
  QString project;
  std::optional<QString> client;
  std::optional<QString> title;
};

inline const QString unassignedScope = QStringLiteral("@unassigned");

// Everything a rebuild reads.
struct HistoryTreeInput {
  const QStringList& sessionOrder;
  const QHash<QString, QJsonObject>& sessionsByScope;
  const QHash<QString, QJsonObject>& sessionDetails;
  const QHash<QString, QString>& callClients;
  const QHash<QString, TopologyFacts>& topologyMetadata;
  std::int64_t unassignedCount = 0;
  bool hasMore = false;
  QDateTime now;
  QTimeZone zone;
};

struct HistoryTree {
  HistoryTreeNodes roots;
  QHash<QString, HistoryTreeNode*> byScope;
};

HistoryTree buildHistoryTree(const HistoryTreeInput& input);

// The shortest prefix (at least 4) of each digest that no other digest starts with.
QHash<QString, QString> shortDigests(const QStringList& scopes);
