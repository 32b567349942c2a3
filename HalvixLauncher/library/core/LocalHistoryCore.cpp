#include "library/core/LocalHistoryCore.h"

#include "library/core/HistoryRules.h"
#include "shell/core/ReplyFields.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

#include <algorithm>
#include <limits>

using namespace history;

namespace {

const QString notFoundReason = QStringLiteral("HISTORY_DATABASE_NOT_FOUND");
const QString noRecordSelected = QStringLiteral("选择一条记录查看实际参数和回执。");

bool succeeded(std::int32_t status, const std::optional<QJsonObject>& reply) { return status == 0 && reply; }

std::vector<QJsonObject> objectsOf(const QJsonObject& reply, const QString& key) {
  std::vector<QJsonObject> objects;
  for (const QJsonValue& value : reply::array(reply, key).value_or(QJsonArray{})) {
    if (value.isObject()) objects.push_back(value.toObject());
  }
  return objects;
}

QString unavailableText(const QJsonObject& reply) {
  return reply::textOr(reply, QStringLiteral("reason")) == notFoundReason ? QStringLiteral("尚未找到本机记录库。")
                                                                         : QStringLiteral("本机记录库中没有可读取的历史表。");
}

}  // namespace

LocalHistoryCore::LocalHistoryCore(HistoryRun run, std::function<void()> onTreeSelection,
                                   std::function<void()> onProjectSelection, HistoryClock clock)
    : run_(std::move(run)), onTreeSelection_(std::move(onTreeSelection)),
      onProjectSelection_(std::move(onProjectSelection)), clock_(std::move(clock)),
      alive_(std::make_shared<LocalHistoryCore*>(this)) {}

LocalHistoryCore::~LocalHistoryCore() = default;

void LocalHistoryCore::attach(HistoryView* view) {
  view_ = view;
  publish();
}

void LocalHistoryCore::publish() {
  if (view_) view_->pageChanged(page_);
}

void LocalHistoryCore::grow(std::int64_t& counter) {
  if (counter == std::numeric_limits<std::int64_t>::max()) qFatal("history generation counter overflow");
  ++counter;
}

template <typename F>
HistoryCompletion LocalHistoryCore::guarded(F handler) {
  std::weak_ptr<LocalHistoryCore*> weak = alive_;
  return [weak, handler](std::int32_t status, const std::optional<QJsonObject>& reply, const QString& code) {
    if (auto self = weak.lock()) handler(**self, status, reply, code);
  };
}

QStringList LocalHistoryCore::withConfig(QStringList arguments) const {
  if (historyConfigPath_) arguments << QStringLiteral("--config") << *historyConfigPath_;
  return arguments;
}

QStringList LocalHistoryCore::scopePair() const {
  if (selectedSession_ == unassignedScope) return {QStringLiteral("--session"), unassignedScope};
  return {QStringLiteral("--scope"), selectedSession_.value_or(QString())};
}

// ---- Sessions -------------------------------------------------------------------------------------------

void LocalHistoryCore::loadSessions(bool reset) {
  if (sessionLoading_) return;
  grow(sessionGeneration_);
  const std::int64_t generation = sessionGeneration_;
  sessionLoading_ = true;
  const std::int64_t offset = reset ? 0 : sessionNextOffset_;
  page_.treeMessage = reset ? QStringLiteral("正在读取会话…") : QStringLiteral("正在读取更多会话…");
  page_.treeMessageVisible = true;
  publish();
  if (clock_.after) {
    std::weak_ptr<LocalHistoryCore*> weak = alive_;
    clock_.after(10000, [weak, generation] {
      auto self = weak.lock();
      if (!self) return;
      LocalHistoryCore& core = **self;
      if (!core.sessionLoading_ || core.sessionGeneration_ != generation) return;
      core.page_.treeMessage = QStringLiteral("读取尚未结束，原查询仍在运行。");
      core.publish();
    });
  }
  run_(withConfig({QStringLiteral("app-history"), QStringLiteral("--action"), QStringLiteral("sessions"),
                   QStringLiteral("--limit"), QStringLiteral("50"), QStringLiteral("--after"), QString::number(offset)}),
       guarded([generation, offset, reset](LocalHistoryCore& core, std::int32_t status,
                                           const std::optional<QJsonObject>& reply, const QString& code) {
         if (core.sessionGeneration_ != generation) return;
         core.sessionLoading_ = false;
         if (!succeeded(status, reply)) {
           core.page_.treeMessage = QStringLiteral("会话列表暂不可读取（") + code + QStringLiteral("）。");
           core.publish();
           return;
         }
         if (!reply::isTrue(*reply, QStringLiteral("available"))) {
           core.page_.treeMessage = reply::textOr(*reply, QStringLiteral("reason")) == notFoundReason
                                        ? QStringLiteral("尚未找到本机记录库。")
                                        : QStringLiteral("本机记录库中没有可读取的历史表。");
           core.publish();
           return;
         }
         std::optional<QJsonObject> remembered;
         if (core.selectedSession_ && core.sessionsByScope_.contains(*core.selectedSession_)) {
           remembered = core.sessionsByScope_.value(*core.selectedSession_);
         }
         if (reset) {
           core.sessionsByScope_.clear();
           core.sessionOrder_.clear();
           core.sessionDetails_.clear();
         }
         for (const QJsonObject& entry : objectsOf(*reply, QStringLiteral("sessions"))) {
           const auto scope = reply::text(entry, QStringLiteral("scope"));
           if (!scope) continue;
           if (!core.sessionsByScope_.contains(*scope)) core.sessionOrder_.append(*scope);
           core.sessionsByScope_.insert(*scope, entry);
         }
         if (core.selectedSession_ && !core.sessionsByScope_.contains(*core.selectedSession_) && remembered) {
           core.sessionsByScope_.insert(*core.selectedSession_, *remembered);
           core.sessionOrder_.append(*core.selectedSession_);
         }
         core.sessionNextOffset_ = reply::integerOr(*reply, QStringLiteral("nextOffset"), offset);
         core.unassignedCount_ = reply::integerOr(*reply, QStringLiteral("unassignedCount"), 0);
         core.sessionsLoaded_ = true;
         const bool nothing = core.sessionOrder_.isEmpty() && core.unassignedCount_ < 1;
         if (nothing) core.page_.treeMessage = QStringLiteral("暂无已保存的会话记录。");
         core.page_.treeMessageVisible = nothing;
         core.sessionHasMore_ = reply::boolOr(*reply, QStringLiteral("hasMore"), false);
         core.rebuildTree(core.sessionHasMore_);
         core.enrichSessionHistory(core.sessionOrder_, 0, 0, generation);
         core.updateSessionContext();
         core.publish();
       }));
}

void LocalHistoryCore::enrichSessionHistory(const QStringList& scopes, qsizetype index, std::int64_t offset,
                                            std::int64_t generation) {
  // Sessions whose details exist are skipped in a loop, not by recursion, so a long list cannot deepen the stack.
  while (true) {
    if (generation != sessionGeneration_ || index >= scopes.size()) return;
    if (offset == 0 && sessionDetails_.contains(scopes.at(index))) {
      ++index;
      continue;
    }
    break;
  }
  const QString scope = scopes.at(index);
  run_(withConfig({QStringLiteral("app-history"), QStringLiteral("--action"), QStringLiteral("list"),
                   QStringLiteral("--scope"), scope, QStringLiteral("--limit"), QStringLiteral("50"),
                   QStringLiteral("--after"), QString::number(offset)}),
       guarded([scopes, index, offset, generation, scope](LocalHistoryCore& core, std::int32_t status,
                                                          const std::optional<QJsonObject>& reply, const QString&) {
         if (generation != core.sessionGeneration_) return;
         if (!succeeded(status, reply) || !reply::isTrue(*reply, QStringLiteral("available"))) {
           core.enrichSessionHistory(scopes, index + 1, 0, generation);
           return;
         }
         QJsonObject details = core.sessionDetails_.value(scope);
         QStringList requestIds;
         bool allStrings = true;
         const QJsonArray stored = reply::array(details, QStringLiteral("requestIds")).value_or(QJsonArray{});
         for (const QJsonValue& id : stored) {
           if (!id.isString()) allStrings = false;
         }
         if (allStrings) {
           for (const QJsonValue& id : stored) requestIds.append(id.toString());
         }
         auto firstValid = [](const QJsonObject& record, std::initializer_list<const char*> keys) {
           for (const char* key : keys) {
             if (auto value = valid(record.value(QLatin1String(key)))) return value;
           }
           return std::optional<QString>{};
         };
         for (const QJsonObject& record : objectsOf(*reply, QStringLiteral("records"))) {
           if (auto id = firstValid(record, {"requestId", "record"}); id && !requestIds.contains(*id)) {
             requestIds.append(*id);
           }
           if (!details.contains(QStringLiteral("folderPath"))) {
             if (auto path = firstValid(record, {"projectPath", "folderPath"})) details.insert(QStringLiteral("folderPath"), *path);
           }
           if (!details.contains(QStringLiteral("folderName"))) {
             if (auto name = firstValid(record, {"projectName", "folderName"})) details.insert(QStringLiteral("folderName"), *name);
           }
           if (!details.contains(QStringLiteral("clientName"))) {
             if (auto client = firstValid(record, {"clientName", "initiatorName", "client", "agent"})) {
               details.insert(QStringLiteral("clientName"), *client);
             }
           }
         }
         if (!requestIds.isEmpty()) details.insert(QStringLiteral("requestIds"), QJsonArray::fromStringList(requestIds));
         core.sessionDetails_.insert(scope, details);
         core.rebuildTree(core.sessionHasMore_);
         const std::int64_t next = reply::integerOr(*reply, QStringLiteral("nextOffset"), offset);
         const bool noFolder = !details.contains(QStringLiteral("folderPath")) && !details.contains(QStringLiteral("folderName"));
         if (noFolder && reply::boolOr(*reply, QStringLiteral("hasMore"), false) && offset < next) {
           core.enrichSessionHistory(scopes, index, next, generation);
         } else {
           core.enrichSessionHistory(scopes, index + 1, 0, generation);
         }
       }));
}

void LocalHistoryCore::rebuildTree(bool hasMore) {
  QSet<QString> expandedBefore;
  QSet<QString> keysBefore;
  if (view_) expandedBefore = view_->expandedGroupKeys();
  for (const auto& root : treeRoots_) keysBefore.insert(root->key);
  const bool hadRoots = !treeRoots_.empty();

  HistoryTree tree = buildHistoryTree({sessionOrder_, sessionsByScope_, sessionDetails_, callClients_, topologyMetadata_,
                                       unassignedCount_, hasMore, clock_.now(), clock_.zone});
  ignoringTreeSelection_ = true;
  treeRoots_ = std::move(tree.roots);
  treeByScope_ = std::move(tree.byScope);
  QSet<QString> expand;
  for (const auto& root : treeRoots_) {
    if (root->kind != HistoryTreeNode::Kind::group) continue;
    if (hadRoots && keysBefore.contains(root->key) && !expandedBefore.contains(root->key)) continue;
    expand.insert(root->key);
  }
  if (view_) view_->treeReplaced(treeRoots_, expand);
  selectCurrentTree();
  ignoringTreeSelection_ = false;
}

void LocalHistoryCore::selectCurrentTree() {
  const bool before = ignoringTreeSelection_;
  ignoringTreeSelection_ = true;
  const HistoryTreeNode* node = nullptr;
  if (visible_ && selectedSession_) node = treeByScope_.value(*selectedSession_, nullptr);
  if (view_) view_->selectTreeNode(node);
  ignoringTreeSelection_ = before;
}

void LocalHistoryCore::chooseNode(const HistoryTreeNode* node) {
  if (ignoringTreeSelection_ || !node) return;
  if (node->kind == HistoryTreeNode::Kind::more) {
    selectCurrentTree();
    loadSessions(false);
    return;
  }
  if (!node->sessionScope) return;
  const QString scope = *node->sessionScope;
  if (scope != selectedSession_) {
    selectedSession_ = scope;
    grow(listGeneration_);
    grow(detailGeneration_);
    loading_ = false;
    selectedRecord_.reset();
    rows_.clear();
    nextOffset_ = 0;
    if (view_) view_->recordsReloaded(rows_);
    recordsExpanded_ = false;
    updateSessionContext();
    page_.plansShown = scope != unassignedScope;
    if (page_.plansShown && view_) view_->switchPlans(historyConfigPath_, scope);
    updateRecordsVisibility();
    loadStatistics(true);
    publish();
  }
  onTreeSelection_();
}

// ---- Relay context --------------------------------------------------------------------------------------

void LocalHistoryCore::rememberCallClient(const QString& callId, const QString& client) {
  if (!callClients_.contains(callId)) {
    callClientOrder_.append(callId);
    if (callClientOrder_.size() > maxCallClients) callClients_.remove(callClientOrder_.takeFirst());
  }
  callClients_.insert(callId, client);
}

void LocalHistoryCore::updateTopology(const FlightTopologySnapshot& snapshot) {
  auto clientName = [&](const QString& id) -> std::optional<QString> {
    for (const auto& client : snapshot.clients) {
      if (client.id == id) return client.name;
    }
    return std::nullopt;
  };
  for (const FlightCall& call : snapshot.calls) {
    for (const FlightConversation& conversation : snapshot.conversations) {
      if (conversation.id != call.conversationId) continue;
      if (auto name = clientName(conversation.clientId)) rememberCallClient(call.id, *name);
      break;
    }
  }

  QHash<QString, QString> payloadProjects;  // binding id -> "project"."name"
  for (const QJsonValue& value : reply::array(snapshot.wirePayload, QStringLiteral("bindings")).value_or(QJsonArray{})) {
    const QJsonObject binding = value.toObject();
    const auto id = reply::text(binding, QStringLiteral("id"));
    if (!id || payloadProjects.contains(*id)) continue;
    if (auto name = reply::text(reply::objectOrEmpty(binding, QStringLiteral("project")), QStringLiteral("name"))) {
      payloadProjects.insert(*id, *name);
    }
  }
  auto folderOf = [&](const QString& bindingId) -> std::optional<QString> {
    for (const FlightBinding& binding : snapshot.bindings) {
      if (binding.id != bindingId) continue;
      if (binding.kind != QLatin1String("folder")) return std::nullopt;
      const bool known = std::any_of(snapshot.machines.begin(), snapshot.machines.end(),
                                     [&](const FlightTopologyNode& machine) { return machine.id == binding.machineId; });
      if (!known) return std::nullopt;
      const QString name = payloadProjects.value(binding.id, binding.label);
      const QString last = QFileInfo(name).fileName();
      if (last.isEmpty()) return std::nullopt;
      return last;
    }
    return std::nullopt;
  };

  QHash<QString, TopologyFacts> facts;
  QSet<QString> ambiguous;
  for (const QJsonValue& value : reply::array(snapshot.wirePayload, QStringLiteral("conversations")).value_or(QJsonArray{})) {
    const QJsonObject conversation = value.toObject();
    const auto id = reply::text(conversation, QStringLiteral("id"));
    if (!id) continue;
    QSet<QString> folders;
    for (const FlightLink& link : snapshot.links) {
      if (link.conversationId != *id) continue;
      if (auto folder = folderOf(link.bindingId)) folders.insert(*folder);
    }
    TopologyFacts entry;
    entry.project = folders.size() == 1 ? *folders.begin() : QStringLiteral("其他");
    if (auto clientId = reply::text(conversation, QStringLiteral("clientId"))) entry.client = clientName(*clientId);
    for (const char* key : {"title", "name"}) {
      const auto title = reply::text(conversation, QLatin1String(key));
      if (title && !title->trimmed().isEmpty()) {
        entry.title = *title;
        break;
      }
    }
    QStringList keys;
    for (const char* key : {"id", "sessionId", "hostConversationScope"}) {
      if (auto text = reply::text(conversation, QLatin1String(key)); text && !keys.contains(*text)) keys.append(*text);
    }
    for (const QString& key : keys) {
      if (ambiguous.contains(key)) continue;
      if (facts.contains(key)) {
        facts.remove(key);
        ambiguous.insert(key);
        continue;
      }
      facts.insert(key, entry);
    }
  }
  topologyMetadata_ = std::move(facts);
  if (sessionsLoaded_) rebuildTree(sessionHasMore_);
}

void LocalHistoryCore::clearTopologyContext() {
  callClients_.clear();
  callClientOrder_.clear();
  topologyMetadata_.clear();
  if (sessionsLoaded_) rebuildTree(sessionHasMore_);
}

// ---- Source ---------------------------------------------------------------------------------------------

void LocalHistoryCore::switchHistory(const std::optional<QString>& configPath) {
  historyConfigPath_ = configPath;
  page_.historySource = configPath ? QStringLiteral("只读备份：") + QFileInfo(*configPath).absolutePath()
                                   : QStringLiteral("当前连接的本机记录");
  page_.currentHistoryShown = configPath.has_value();
  grow(sessionGeneration_);
  grow(listGeneration_);
  grow(statisticsGeneration_);
  grow(detailGeneration_);
  sessionLoading_ = loading_ = statisticsLoading_ = sessionsLoaded_ = false;
  selectedSession_.reset();
  selectedRecord_.reset();
  recordsExpanded_ = false;
  page_.plansShown = false;
  sessionsByScope_.clear();
  sessionOrder_.clear();
  sessionDetails_.clear();
  treeRoots_.clear();
  treeByScope_.clear();
  rows_.clear();
  sessionNextOffset_ = nextOffset_ = unassignedCount_ = 0;
  if (view_) {
    view_->treeReplaced(treeRoots_, {});
    view_->recordsReloaded(rows_);
  }
  page_.statisticsShown = false;
  updateSessionContext();
  updateRecordsVisibility();
  publish();
  loadSessions(true);
}

bool LocalHistoryCore::chooseBackupFile(const QString& path) {
  const QFileInfo file(path);
  if (file.fileName() != QLatin1String("agent.sqlite")) return false;
  switchHistory(file.absoluteDir().filePath(QStringLiteral("config.json")));
  return true;
}

void LocalHistoryCore::refresh() {
  grow(sessionGeneration_);
  sessionLoading_ = false;
  sessionsLoaded_ = false;
  loadSessions(true);
  if (!selectedSession_) return;
  loadStatistics(true);
  if (*selectedSession_ != unassignedScope && view_) view_->switchPlans(historyConfigPath_, *selectedSession_);
  if (recordsExpanded_) load(true);
}

// ---- Session context ------------------------------------------------------------------------------------

void LocalHistoryCore::updateSessionContext() {
  if (!selectedSession_) {
    page_.filterProject = QStringLiteral("选择一段会话");
    page_.filterPathShown = false;
    page_.filterMeta = QStringLiteral("从左侧选择会话；未关联会话的记录单独显示。");
    page_.toggleRecordsShown = false;
    return;
  }
  page_.toggleRecordsShown = true;
  if (*selectedSession_ == unassignedScope) {
    page_.filterProject = QStringLiteral("未关联会话的记录");
    page_.filterPathShown = false;
    page_.filterMeta = QString::number(unassignedCount_) +
                       QStringLiteral(" 条记录未保存会话 ID，无法可靠归入某段对话。\n轮次与发起者：未记录");
    return;
  }
  auto it = sessionsByScope_.constFind(*selectedSession_);
  if (it == sessionsByScope_.constEnd()) {
    page_.filterProject = QStringLiteral("当前会话");
    page_.filterPathShown = false;
    page_.filterMeta = QStringLiteral("当前会话的信息暂不可用。");
    return;
  }
  const QJsonObject& session = *it;
  const bool host = reply::textOr(session, QStringLiteral("identityKind")) == QLatin1String("host");
  page_.filterProject = host ? QStringLiteral("宿主对话记录") : QStringLiteral("Halvix 会话记录");
  const QString id = reply::textOr(session, QStringLiteral("sessionId"), QStringLiteral("未记录"));
  const std::int64_t n = reply::integerOr(session, QStringLiteral("sessionCount"), 1);
  page_.filterPathShown = true;
  page_.filterPath = n < 2 ? QStringLiteral("Halvix 会话 ID：") + id
                           : QStringLiteral("关联 %1 个 Halvix 会话，例如：").arg(n) + id;
  const auto latest = positiveMillis(session, QStringLiteral("latestAt"));
  page_.filterMeta = QStringLiteral("最近操作：") + (latest ? recordTime(*latest, clock_.zone) : QStringLiteral("未记录")) +
                     QStringLiteral(" · %1 条记录 · 账户标识 ").arg(reply::integerOr(session, QStringLiteral("count"), 0)) +
                     reply::textOr(session, QStringLiteral("account"), QStringLiteral("未标记")) + QLatin1Char('\n') +
                     (host ? QStringLiteral("按宿主对话标识归档") : QStringLiteral("宿主对话标识未记录")) +
                     QStringLiteral(" · 轮次与发起者：未记录");
}

// ---- Records --------------------------------------------------------------------------------------------

void LocalHistoryCore::updateRecordsVisibility() {
  page_.toggleRecordsLabel = recordsExpanded_ ? QStringLiteral("收起操作记录") : QStringLiteral("查看操作记录");
  page_.recordsShown = recordsExpanded_;
  if (!recordsExpanded_) {
    page_.emptyShown = page_.tableShown = page_.detailShown = page_.detailContextShown = false;
  }
}

void LocalHistoryCore::showEmpty(const QString& title, const QString& help) {
  page_.emptyTitle = title;
  page_.emptyHelp = help;
  page_.emptyShown = true;
  page_.tableShown = page_.detailShown = page_.detailContextShown = false;
}

void LocalHistoryCore::showRecords() {
  page_.emptyShown = false;
  page_.tableShown = page_.detailShown = true;
  page_.detailContextShown = selectedRecord_.has_value();
}

void LocalHistoryCore::toggleRecords() {
  if (!selectedSession_) return;
  recordsExpanded_ = !recordsExpanded_;
  updateRecordsVisibility();
  if (recordsExpanded_) {
    load(true);
  } else {
    grow(listGeneration_);
    grow(detailGeneration_);
    loading_ = false;
  }
  publish();
}

void LocalHistoryCore::load(bool reset) {
  if (!selectedSession_ || !recordsExpanded_ || (loading_ && !reset)) return;
  grow(listGeneration_);
  const std::int64_t generation = listGeneration_;
  loading_ = true;
  if (reset) {
    rows_.clear();
    nextOffset_ = 0;
    selectedRecord_.reset();
    grow(detailGeneration_);
    if (view_) view_->recordsReloaded(rows_);
    page_.detailText = noRecordSelected;
    page_.detailMoreShown = false;
    page_.detailContextShown = false;
    showEmpty(QStringLiteral("正在读取本机记录"), QStringLiteral("正在检查这台机器保存的记录。"));
  }
  page_.status = QStringLiteral("正在读取本机记录…");
  page_.moreEnabled = false;
  publish();
  run_(withConfig(QStringList{QStringLiteral("app-history"), QStringLiteral("--action"), QStringLiteral("list"),
                              QStringLiteral("--limit"), QStringLiteral("50"), QStringLiteral("--after"),
                              QString::number(nextOffset_)} +
                  scopePair()),
       guarded([generation](LocalHistoryCore& core, std::int32_t status, const std::optional<QJsonObject>& reply,
                            const QString& code) {
         if (generation != core.listGeneration_ || !core.recordsExpanded_) return;
         core.loading_ = false;
         core.page_.moreEnabled = true;
         if (!succeeded(status, reply)) {
           core.page_.status = QStringLiteral("本机记录暂不可读取（") + code + QStringLiteral("）。");
           core.page_.moreShown = false;
           if (core.rows_.empty()) {
             core.showEmpty(QStringLiteral("暂时无法读取记录"), QStringLiteral("请检查本机连接配置和记录库后重试。"));
           }
           core.publish();
           return;
         }
         if (!reply::isTrue(*reply, QStringLiteral("available"))) {
           core.page_.status = unavailableText(*reply);
           core.page_.moreShown = false;
           core.showEmpty(QStringLiteral("本机记录不可用"), core.page_.status);
           core.publish();
           return;
         }
         for (QJsonObject& record : objectsOf(*reply, QStringLiteral("records"))) core.rows_.push_back(std::move(record));
         core.nextOffset_ = reply::integerOr(*reply, QStringLiteral("nextOffset"), static_cast<std::int64_t>(core.rows_.size()));
         const bool more = reply::boolOr(*reply, QStringLiteral("hasMore"), false);
         core.page_.moreShown = more;
         if (core.view_) core.view_->recordsReloaded(core.rows_);
         if (!core.rows_.empty()) {
           core.page_.status = QStringLiteral("按记录时间从新到旧 · 已显示 %1 条").arg(core.rows_.size()) +
                               (more ? QStringLiteral("，还有更早记录。") : QStringLiteral("。"));
           core.showRecords();
         } else {
           core.page_.status = QStringLiteral("只显示此机器已保存的记录。");
           core.showEmpty(QStringLiteral("此范围暂无本机记录"), QStringLiteral("实际调用保存到这台机器后，可以在这里查看。"));
         }
         core.publish();
       }));
}

void LocalHistoryCore::selectRecord(std::optional<int> row) {
  std::optional<QString> record;
  if (row && *row >= 0 && static_cast<size_t>(*row) < rows_.size()) {
    record = reply::text(rows_[static_cast<size_t>(*row)], QStringLiteral("record"));
  }
  if (record) {
    const QJsonObject& chosen = rows_[static_cast<size_t>(*row)];
    selectedRecord_ = record;
    detailOffset_ = 0;
    detailText_.clear();
    grow(detailGeneration_);
    page_.detailProject = reply::textOr(chosen, QStringLiteral("folderName"), QStringLiteral("未关联文件夹"));
    page_.detailPath = reply::textOr(chosen, QStringLiteral("folderPath"), QStringLiteral("此记录未保存项目路径")) +
                       (reply::isTrue(chosen, QStringLiteral("folderPathTruncated")) ? QStringLiteral("…（完整路径见原始详情）")
                                                                                      : QString());
    QString machine = reply::textOr(chosen, QStringLiteral("machineName"), QStringLiteral("机器名称未记录"));
    if (auto id = reply::nonEmptyText(chosen, QStringLiteral("machineId"))) machine += QStringLiteral(" · ") + *id;
    page_.detailMeta = QStringLiteral("来源：") + recordSourceLabel(chosen) + QStringLiteral(" · 机器：") + machine +
                       QStringLiteral("\n账户标识：") + reply::textOr(chosen, QStringLiteral("account"), QStringLiteral("未标记")) +
                       QStringLiteral(" · 会话：") + reply::textOr(chosen, QStringLiteral("sessionId"), QStringLiteral("未关联会话"));
    page_.detailContextShown = true;
    page_.detailText = QStringLiteral("正在读取记录…");
    page_.detailMoreShown = false;
    readDetail(*record, detailGeneration_);
    return;
  }
  if (!selectedRecord_) return;
  selectedRecord_.reset();
  grow(detailGeneration_);
  page_.detailContextShown = false;
  page_.detailMoreShown = false;
  page_.detailText = noRecordSelected;
  publish();
}

void LocalHistoryCore::loadMoreDetail() {
  if (selectedRecord_) readDetail(*selectedRecord_, detailGeneration_);
}

void LocalHistoryCore::readDetail(const QString& record, std::int64_t generation) {
  page_.detailMoreEnabled = false;
  publish();
  run_(withConfig({QStringLiteral("app-history"), QStringLiteral("--action"), QStringLiteral("detail"),
                   QStringLiteral("--record"), record, QStringLiteral("--after"), QString::number(detailOffset_)}),
       guarded([record, generation](LocalHistoryCore& core, std::int32_t status, const std::optional<QJsonObject>& reply,
                                    const QString& code) {
         if (generation != core.detailGeneration_ || core.selectedRecord_ != record) return;
         core.page_.detailMoreEnabled = true;
         const auto text = status == 0 && reply ? reply::text(*reply, QStringLiteral("text")) : std::nullopt;
         if (!text) {
           core.page_.detailText = QStringLiteral("记录详情暂不可读取（") + code + QStringLiteral("）。");
           core.page_.detailMoreShown = false;
           core.publish();
           return;
         }
         core.detailText_ += *text;
         core.detailOffset_ = reply::integerOr(*reply, QStringLiteral("nextOffset"), core.detailOffset_);
         const bool more = reply::boolOr(*reply, QStringLiteral("hasMore"), false);
         core.page_.detailMoreShown = more;
         core.page_.detailText = more ? core.detailText_ : formattedDetail(core.detailText_);
         core.publish();
       }));
}

// ---- Statistics -----------------------------------------------------------------------------------------

void LocalHistoryCore::loadStatistics(bool reset) {
  if (!selectedSession_ || (statisticsLoading_ && !reset)) return;
  grow(statisticsGeneration_);
  const std::int64_t generation = statisticsGeneration_;
  statisticsLoading_ = true;
  if (reset) {
    statisticsItems_.clear();
    statisticsNextOffset_ = 0;
    statisticsTotal_ = 0;
    statisticsNeedsRefresh_ = false;
  }
  page_.statisticsShown = true;
  page_.statisticsMoreEnabled = false;
  if (reset) {
    page_.statisticsText = QStringLiteral("正在统计本机已保存的调用…");
    page_.statisticsMoreShown = false;
  }
  publish();
  const QString session = *selectedSession_;
  auto lines = [](const std::vector<QJsonObject>& items) {
    QStringList joined;
    for (const QJsonObject& item : items) {
      joined.append(reply::textOr(item, QStringLiteral("tool"), QStringLiteral("未记录工具")) + QStringLiteral(" × ") +
                    QString::number(reply::integerOr(item, QStringLiteral("count"), 0)));
    }
    return joined.join(QStringLiteral("   ·   "));
  };
  run_(withConfig(QStringList{QStringLiteral("app-history"), QStringLiteral("--action"), QStringLiteral("statistics"),
                              QStringLiteral("--limit"), QStringLiteral("30"), QStringLiteral("--after"),
                              QString::number(statisticsNextOffset_)} +
                  scopePair()),
       guarded([generation, session, reset, lines](LocalHistoryCore& core, std::int32_t status,
                                                   const std::optional<QJsonObject>& reply, const QString& code) {
         if (generation != core.statisticsGeneration_ || core.selectedSession_ != session) return;
         core.statisticsLoading_ = false;
         core.page_.statisticsMoreEnabled = true;
         if (succeeded(status, reply) && reply::isTrue(*reply, QStringLiteral("available"))) {
           const std::int64_t total = reply::integerOr(*reply, QStringLiteral("total"), 0);
           if (reset || total == core.statisticsTotal_) {
             core.statisticsTotal_ = total;
             for (QJsonObject& item : objectsOf(*reply, QStringLiteral("tools"))) core.statisticsItems_.push_back(std::move(item));
             core.statisticsNextOffset_ = reply::integerOr(*reply, QStringLiteral("nextOffset"),
                                                           static_cast<std::int64_t>(core.statisticsItems_.size()));
             core.page_.statisticsMoreLabel = QStringLiteral("更多工具");
             core.page_.statisticsMoreShown = reply::boolOr(*reply, QStringLiteral("hasMore"), false);
             core.page_.statisticsText =
                 core.statisticsItems_.empty()
                     ? QStringLiteral("暂无已保存的调用。")
                     : QStringLiteral("共 %1 条已保存记录\n").arg(core.statisticsTotal_) + lines(core.statisticsItems_);
           } else {
             core.statisticsNeedsRefresh_ = true;
             core.page_.statisticsText = QStringLiteral("加载期间记录数量发生变化，请刷新统计。");
             core.page_.statisticsMoreLabel = QStringLiteral("刷新统计");
             core.page_.statisticsMoreShown = true;
           }
         } else {
           core.page_.statisticsText = (core.statisticsItems_.empty() ? QString() : lines(core.statisticsItems_) + QLatin1Char('\n')) +
                                       QStringLiteral("统计暂不可读取（") + code + QStringLiteral("）。");
           core.page_.statisticsMoreLabel = QStringLiteral("重试统计");
           core.page_.statisticsMoreShown = true;
         }
         core.publish();
       }));
}
