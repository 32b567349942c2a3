#pragma once
// The plans page's state and rules without widgets: the source (current records, a backup, a project folder or
// one session), the list read page by page with entries deduplicated by "record", the selected entry's text read
// page by page, and the three actions of a task record. It reaches the backend only through `run`, the
// clipboard and the file manager through `PlansDesktop`, and its widgets through `PlansView`. Generation
// counters drop late replies without any visible effect.
#include "library/core/BackendRun.h"

#include <QJsonObject>
#include <QString>
#include <QTimeZone>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Everything the page shows apart from the list.
struct PlansPageState {
  QString sourceLabel = QStringLiteral("当前连接的本机记录");
  QString status = QStringLiteral("正在读取计划快照…");
  QString selectionLabel = QStringLiteral("选择一份计划快照");
  QString details = QStringLiteral("选择一份快照查看目标、步骤与进度。");
  bool currentShown = false;
  QString moreLabel = QStringLiteral("加载更早快照");
  bool moreShown = false;
  bool moreEnabled = true;
  bool moreDetailShown = false;
  bool moreDetailEnabled = true;
  bool copyResumeShown = false;
  bool openTaskShown = false;
  bool openOutputShown = false;

  bool operator==(const PlansPageState&) const = default;
};

class PlansView {
 public:
  virtual ~PlansView() = default;
  virtual void pageChanged(const PlansPageState& state) = 0;
  // The list's rows; `selected` is the row shown selected (none: no selection). Never reported back as a choice.
  virtual void listReloaded(const std::vector<QJsonObject>& plans, std::optional<int> selected, bool projectSource) = 0;
};

// The desktop the actions reach.
struct PlansDesktop {
  std::function<void(const QString& text)> copyText;
  // Shows a folder in the file manager; false when that failed.
  std::function<bool(const QString& path)> revealDirectory;
};

class LocalPlansCore {
 public:
  LocalPlansCore(BackendRun run, bool embedded, PlansDesktop desktop);
  ~LocalPlansCore();
  LocalPlansCore(const LocalPlansCore&) = delete;
  LocalPlansCore& operator=(const LocalPlansCore&) = delete;

  void attach(PlansView* view);

  void loadPlans(bool reset);
  void switchSource(const std::optional<QString>& configPath, const std::optional<QString>& projectPath,
                    const std::optional<QString>& sessionScope);
  void showCurrent() { switchSource(std::nullopt, std::nullopt, std::nullopt); }
  // A file the backup chooser returned: false (and nothing changes) when it is not an "agent.sqlite".
  bool chooseBackupFile(const QString& path);
  void chooseProjectFolder(const QString& path) { switchSource(std::nullopt, path, std::nullopt); }
  void refresh();
  void loadMore() { loadPlans(false); }
  void loadMoreDetail();
  // The user chose a row of the list.
  void selectRow(int row);
  void copyResume();
  void openTaskDirectory();
  void openOutputDirectory();

  bool embedded() const { return embedded_; }
  bool loaded() const { return loaded_; }
  bool loading() const { return loading_; }
  const PlansPageState& page() const { return page_; }
  const std::vector<QJsonObject>& plans() const { return plans_; }
  std::optional<QString> selectedRecord() const { return selectedRecord_; }
  std::optional<QString> configPath() const { return configPath_; }
  std::optional<QString> projectPath() const { return projectPath_; }
  std::optional<QString> sessionScope() const { return sessionScope_; }
  std::optional<QString> taskDirectory() const { return taskDirectory_; }
  std::optional<QString> outputDirectory() const { return outputDirectory_; }
  std::optional<QString> taskSessionId() const { return taskSessionId_; }

 private:
  void readDetail(const QString& record, std::int64_t generation);
  void clearTaskActions();
  void resetSelectionTexts();
  void reloadList(std::optional<int> selected);
  void revealIfPlain(const std::optional<QString>& path, const QString& failure);
  QStringList withConfig(QStringList arguments) const;
  void publish();
  static void grow(std::int64_t& counter);

  BackendRun run_;
  bool embedded_;
  PlansDesktop desktop_;
  PlansView* view_ = nullptr;
  // Replies hold this weakly: once the page is gone they do nothing.
  std::shared_ptr<LocalPlansCore*> alive_;

  PlansPageState page_;
  std::optional<QString> taskDirectory_, outputDirectory_, taskSessionId_;
  std::optional<QString> configPath_, projectPath_, sessionScope_;
  std::vector<QJsonObject> plans_;
  std::optional<QString> selectedRecord_;
  std::int64_t nextOffset_ = 0, detailOffset_ = 0;
  QString detailText_;
  std::int64_t listGeneration_ = 0, detailGeneration_ = 0;
  bool loading_ = false, loaded_ = false;
};
