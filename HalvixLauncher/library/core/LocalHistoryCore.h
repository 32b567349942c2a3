#pragma once
// The history page's state and rules without widgets. It reaches the backend only through `run`, talks to its
// widgets only through `HistoryView` (a fake records what it is told), and reads time from an injected clock
// and zone. Four generation counters keep late replies away from newer state.
#include "library/core/BackendRun.h"
#include "library/core/HistoryTree.h"
#include "relay/core/FlightTopologySnapshot.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

using HistoryCompletion = BackendCompletion;
using HistoryRun = BackendRun;

// Everything the page shows apart from the tree and the records table.
struct HistoryPageState {
  QString treeMessage = QStringLiteral("正在读取会话…");
  bool treeMessageVisible = true;
  QString historySource = QStringLiteral("当前连接的本机记录");
  bool currentHistoryShown = false;

  QString filterProject = QStringLiteral("选择一段会话");
  bool filterPathShown = false;
  QString filterPath;
  QString filterMeta = QStringLiteral("从左侧选择会话；未关联会话的记录单独显示。");
  bool toggleRecordsShown = false;
  QString toggleRecordsLabel = QStringLiteral("查看操作记录");

  bool statisticsShown = false;
  QString statisticsText;
  QString statisticsMoreLabel = QStringLiteral("更多工具");
  bool statisticsMoreShown = false;
  bool statisticsMoreEnabled = true;

  bool plansShown = false;

  bool recordsShown = false;  // the "02" header and the status row
  QString status = QStringLiteral("正在读取本机记录…");
  bool moreShown = false;
  bool moreEnabled = true;
  bool emptyShown = false;
  QString emptyTitle = QStringLiteral("正在读取本机记录");
  QString emptyHelp = QStringLiteral("正在检查这台机器保存的记录。");
  bool tableShown = false;
  bool detailShown = false;  // the "03" header and the detail text
  bool detailContextShown = false;
  QString detailProject, detailPath, detailMeta;
  QString detailText = QStringLiteral("选择一条记录查看实际参数和回执。");
  bool detailMoreShown = false;
  bool detailMoreEnabled = true;

  bool operator==(const HistoryPageState&) const = default;
};

class HistoryView {
 public:
  virtual ~HistoryView() = default;
  // The page's texts and visibility after a change.
  virtual void pageChanged(const HistoryPageState& state) = 0;
  // A new tree; `expand` are the group keys to open (the others stay closed).
  virtual void treeReplaced(const HistoryTreeNodes& roots, const QSet<QString>& expand) = 0;
  // Group keys the outline shows open right now.
  virtual QSet<QString> expandedGroupKeys() const = 0;
  // Selects exactly this node's row (its group opened), or clears the selection with none.
  virtual void selectTreeNode(const HistoryTreeNode* node) = 0;
  // The records table's rows changed; `selectedRow` is the row to keep selected, none to deselect.
  virtual void recordsReloaded(const std::vector<QJsonObject>& rows) = 0;
  // The embedded plans view reads this session (stand-in until the plans page embeds itself).
  virtual void switchPlans(const std::optional<QString>& configPath, const QString& session) {
    (void)configPath;
    (void)session;
  }
};

struct HistoryClock {
  std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
  QTimeZone zone = QTimeZone::systemTimeZone();
  // Runs `work` on the main thread after `ms` milliseconds.
  std::function<void(int ms, std::function<void()> work)> after;
};

class LocalHistoryCore {
 public:
  LocalHistoryCore(HistoryRun run, std::function<void()> onTreeSelection, std::function<void()> onProjectSelection,
                   HistoryClock clock = {});
  ~LocalHistoryCore();
  LocalHistoryCore(const LocalHistoryCore&) = delete;
  LocalHistoryCore& operator=(const LocalHistoryCore&) = delete;

  void attach(HistoryView* view);

  // Sessions and the tree.
  void loadSessions(bool reset);
  void rebuildTree(bool hasMore);
  void selectCurrentTree();
  void setHistoryVisible(bool visible) { visible_ = visible; }
  bool historyVisible() const { return visible_; }
  // The user chose a node in the outline.
  void chooseNode(const HistoryTreeNode* node);

  // Relay context.
  void updateTopology(const FlightTopologySnapshot& snapshot);
  void clearTopologyContext();

  // Source.
  void switchHistory(const std::optional<QString>& configPath);
  // A file the backup chooser returned: false (and nothing changes) when it is not an "agent.sqlite".
  bool chooseBackupFile(const QString& path);
  void showCurrentHistory() { switchHistory(std::nullopt); }
  void refresh();
  void openProjectRecords() { onProjectSelection_(); }

  // Records, detail and statistics.
  void toggleRecords();
  void load(bool reset);
  void loadMore() { load(false); }
  void selectRecord(std::optional<int> row);
  void loadMoreDetail();
  void loadStatistics(bool reset);
  void loadMoreStatistics() { loadStatistics(statisticsNeedsRefresh_); }

  // State the delegate and the views read.
  bool sessionLoading() const { return sessionLoading_; }
  bool sessionsLoaded() const { return sessionsLoaded_; }
  const HistoryPageState& page() const { return page_; }
  const HistoryTreeNodes& treeRoots() const { return treeRoots_; }
  const QHash<QString, HistoryTreeNode*>& treeByScope() const { return treeByScope_; }
  const std::vector<QJsonObject>& rows() const { return rows_; }
  std::optional<QString> selectedSession() const { return selectedSession_; }
  std::optional<QString> selectedRecord() const { return selectedRecord_; }
  std::optional<QString> historyConfigPath() const { return historyConfigPath_; }
  const QHash<QString, QString>& callClients() const { return callClients_; }
  const QHash<QString, TopologyFacts>& topologyMetadata() const { return topologyMetadata_; }
  const QHash<QString, QJsonObject>& sessionDetails() const { return sessionDetails_; }
  const QStringList& sessionOrder() const { return sessionOrder_; }
  bool ignoringTreeSelection() const { return ignoringTreeSelection_; }
  QTimeZone zone() const { return clock_.zone; }

  // The relay call index keeps at most this many entries, dropping the oldest first.
  static constexpr qsizetype maxCallClients = 10000;

 private:
  void enrichSessionHistory(const QStringList& scopes, qsizetype index, std::int64_t offset, std::int64_t generation);
  void updateSessionContext();
  void updateRecordsVisibility();
  void showEmpty(const QString& title, const QString& help);
  void showRecords();
  void readDetail(const QString& record, std::int64_t generation);
  void publish();
  QStringList withConfig(QStringList arguments) const;
  QStringList scopePair() const;
  static void grow(std::int64_t& counter);
  void rememberCallClient(const QString& callId, const QString& client);
  template <typename F>
  HistoryCompletion guarded(F handler);

  HistoryRun run_;
  std::function<void()> onTreeSelection_;
  std::function<void()> onProjectSelection_;
  HistoryClock clock_;
  HistoryView* view_ = nullptr;
  // Replies hold this weakly: once the controller is gone they do nothing.
  std::shared_ptr<LocalHistoryCore*> alive_;

  HistoryPageState page_;
  std::optional<QString> historyConfigPath_;
  std::vector<QJsonObject> rows_;
  QHash<QString, QJsonObject> sessionsByScope_;
  QStringList sessionOrder_;
  QHash<QString, QJsonObject> sessionDetails_;
  QHash<QString, QString> callClients_;
  QStringList callClientOrder_;  // oldest first
  QHash<QString, TopologyFacts> topologyMetadata_;
  bool sessionHasMore_ = false;
  HistoryTreeNodes treeRoots_;
  QHash<QString, HistoryTreeNode*> treeByScope_;
  bool ignoringTreeSelection_ = false;
  bool visible_ = false;
  bool sessionLoading_ = false;
  std::optional<QString> selectedSession_;
  std::optional<QString> selectedRecord_;
  bool recordsExpanded_ = false;
  std::int64_t nextOffset_ = 0, detailOffset_ = 0;
  QString detailText_;
  std::int64_t listGeneration_ = 0, detailGeneration_ = 0, sessionGeneration_ = 0, statisticsGeneration_ = 0;
  bool loading_ = false;
  bool statisticsLoading_ = false, statisticsNeedsRefresh_ = false;
  std::int64_t statisticsNextOffset_ = 0, statisticsTotal_ = 0;
  std::vector<QJsonObject> statisticsItems_;
  std::int64_t sessionNextOffset_ = 0;
  std::int64_t unassignedCount_ = 0;
  bool sessionsLoaded_ = false;
};
