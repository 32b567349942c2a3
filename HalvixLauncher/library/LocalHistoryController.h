#pragma once
// The history page and its sidebar outline: the widgets around `LocalHistoryCore`, which holds every rule.
#include "library/core/LocalHistoryCore.h"
#include "shell/LauncherAreas.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class ActionButton;
class HistoryOutline;
class HistoryRecordsTable;
class KitLabel;
class LocalPlansController;
class QPlainTextEdit;
class QScrollArea;
class SelectableLabel;
class WrappingLabel;

class LocalHistoryController : public QObject, public LocalHistoryArea, private HistoryView {
 public:
  LocalHistoryController(RunClosure run, std::function<void()> onTreeSelection,
                         std::function<void()> onProjectSelection, HistoryClock clock = {});
  ~LocalHistoryController() override;

  QWidget* view() override { return page; }
  QWidget* sidebarTree() override { return tree; }
  void loadSessions(bool reset) override { core->loadSessions(reset); }
  bool sessionLoading() const override { return core->sessionLoading(); }
  bool sessionsLoaded() const override { return core->sessionsLoaded(); }
  void setHistoryVisible(bool visible) override;
  void selectCurrentTree() override { core->selectCurrentTree(); }
  void updateTopology(const FlightTopologySnapshot& snapshot) override { core->updateTopology(snapshot); }
  void clearTopologyContext() override { core->clearTopologyContext(); }
  void switchHistory(const std::optional<QString>& configPath) override { core->switchHistory(configPath); }
  std::optional<QString> historyConfigPath() const override { return core->historyConfigPath(); }

  // Lets the user pick a backup's "agent.sqlite"; wrong names get an alert and change nothing.
  void chooseHistoryBackup();
  // The file chooser behind "选择备份" (a seam for tests): the chosen path, or none when cancelled.
  std::function<std::optional<QString>(QWidget* window)> chooseBackupFile;

  LocalHistoryCore& rules() { return *core; }
  HistoryOutline* outline() const { return outlineView; }
  // The page's parts, made first if they were not yet.
  HistoryRecordsTable* table() {
    ensureView();
    return recordsTable;
  }
  // The chosen session's plans, embedded in the page.
  LocalPlansController& sessionPlans() {
    ensureView();
    return *plans;
  }
  // Makes the page now if it was not yet.
  void ensureView();

 private:
  void buildSidebarTree();
  void buildView(QWidget& container, const RunClosure& run);
  void pageBuilt();
  void pageChanged(const HistoryPageState& state) override;
  void treeReplaced(const HistoryTreeNodes& roots, const QSet<QString>& expand) override;
  QSet<QString> expandedGroupKeys() const override;
  void selectTreeNode(const HistoryTreeNode* node) override;
  void recordsReloaded(const std::vector<QJsonObject>& rows) override;
  void switchPlans(const std::optional<QString>& configPath, const QString& session) override;
  void fitScrollHeights();

  std::unique_ptr<LocalHistoryCore> core;
  QPointer<QWidget> page, tree;
  HistoryOutline* outlineView = nullptr;
  WrappingLabel* treeMessage = nullptr;
  WrappingLabel* historySource = nullptr;
  ActionButton* currentHistoryButton = nullptr;
  KitLabel* filterProject = nullptr;
  SelectableLabel *filterPath = nullptr, *filterMeta = nullptr, *statisticsText = nullptr;
  ActionButton* toggleRecordsButton = nullptr;
  QWidget* statisticsHeading = nullptr;
  ActionButton* statisticsMoreButton = nullptr;
  std::unique_ptr<LocalPlansController> plans;
  QWidget* plansView = nullptr;
  QWidget *recordsSection = nullptr, *statusRow = nullptr;
  WrappingLabel* status = nullptr;
  ActionButton* moreButton = nullptr;
  QWidget* emptyCard = nullptr;
  KitLabel* emptyTitle = nullptr;
  WrappingLabel* emptyHelp = nullptr;
  QWidget* tableScroll = nullptr;
  HistoryRecordsTable* recordsTable = nullptr;
  QWidget* detailHeading = nullptr;
  ActionButton* detailMoreButton = nullptr;
  QWidget* detailContext = nullptr;
  SelectableLabel *detailProject = nullptr, *detailPath = nullptr, *detailMeta = nullptr;
  QWidget* detailScroll = nullptr;
  QPlainTextEdit* details = nullptr;
  QScrollArea* pageScroll = nullptr;
  // What reached the page before it was made.
  std::optional<std::vector<QJsonObject>> pendingRecords;
  std::optional<std::pair<std::optional<QString>, QString>> pendingPlansSource;
};
