#include "library/core/LocalPlansCore.h"

#include "library/core/PlanRules.h"
#include "shell/core/ReplyFields.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QSet>

#include <limits>

namespace {

const QString pickSnapshot = QStringLiteral("选择一份计划快照");
const QString snapshotHelp = QStringLiteral("选择一份快照查看目标、步骤与进度。");

template <typename F>
BackendCompletion guardedBy(const std::shared_ptr<LocalPlansCore*>& alive, F handler) {
  std::weak_ptr<LocalPlansCore*> weak = alive;
  return [weak, handler](std::int32_t status, const std::optional<QJsonObject>& reply, const QString& code) {
    if (auto self = weak.lock()) handler(**self, status, reply, code);
  };
}

}  // namespace

LocalPlansCore::LocalPlansCore(BackendRun run, bool embedded, PlansDesktop desktop)
    : run_(std::move(run)), embedded_(embedded), desktop_(std::move(desktop)),
      alive_(std::make_shared<LocalPlansCore*>(this)) {}

LocalPlansCore::~LocalPlansCore() = default;

void LocalPlansCore::attach(PlansView* view) {
  view_ = view;
  if (view_) view_->listReloaded(plans_, std::nullopt, projectPath_.has_value());
  publish();
}

void LocalPlansCore::publish() {
  if (view_) view_->pageChanged(page_);
}

void LocalPlansCore::grow(std::int64_t& counter) {
  if (counter == std::numeric_limits<std::int64_t>::max()) qFatal("plans generation counter overflow");
  ++counter;
}

QStringList LocalPlansCore::withConfig(QStringList arguments) const {
  if (configPath_) arguments << QStringLiteral("--config") << *configPath_;
  return arguments;
}

void LocalPlansCore::clearTaskActions() {
  taskDirectory_.reset();
  outputDirectory_.reset();
  taskSessionId_.reset();
  page_.copyResumeShown = page_.openTaskShown = page_.openOutputShown = false;
}

void LocalPlansCore::resetSelectionTexts() {
  page_.selectionLabel = pickSnapshot;
  page_.details = snapshotHelp;
  page_.moreDetailShown = false;
  clearTaskActions();
}

void LocalPlansCore::reloadList(std::optional<int> selected) {
  if (view_) view_->listReloaded(plans_, selected, projectPath_.has_value());
}

// ---- Source ----------------------------------------------------------------------------------------------

void LocalPlansCore::switchSource(const std::optional<QString>& configPath, const std::optional<QString>& projectPath,
                                  const std::optional<QString>& sessionScope) {
  configPath_ = configPath;
  projectPath_ = projectPath;
  sessionScope_ = sessionScope;
  if (sessionScope_) {
    page_.sourceLabel = QStringLiteral("当前会话的任务计划");
  } else if (projectPath_) {
    page_.sourceLabel = QStringLiteral("项目记录：") + *projectPath_;
  } else if (configPath_) {
    page_.sourceLabel = QStringLiteral("只读备份：") + QFileInfo(*configPath_).absolutePath();
  } else {
    page_.sourceLabel = QStringLiteral("当前连接的本机记录");
  }
  page_.currentShown = configPath_ || projectPath_ || sessionScope_;
  page_.moreLabel = projectPath_ ? QStringLiteral("加载更多记录") : QStringLiteral("加载更早快照");
  grow(listGeneration_);
  grow(detailGeneration_);
  loading_ = loaded_ = false;
  selectedRecord_.reset();
  plans_.clear();
  nextOffset_ = 0;
  clearTaskActions();
  reloadList(std::nullopt);
  page_.selectionLabel = projectPath_ ? QStringLiteral("选择一条项目记录") : pickSnapshot;
  page_.details = projectPath_ ? QStringLiteral("选择任务、教训或工具问题查看内容。") : snapshotHelp;
  page_.moreDetailShown = false;
  loadPlans(true);
}

bool LocalPlansCore::chooseBackupFile(const QString& path) {
  const QFileInfo file(path);
  if (file.fileName() != QLatin1String("agent.sqlite")) return false;
  switchSource(file.absoluteDir().filePath(QStringLiteral("config.json")), std::nullopt, std::nullopt);
  return true;
}

// ---- List ------------------------------------------------------------------------------------------------

void LocalPlansCore::loadPlans(bool reset) {
  if (loading_ && !reset) return;
  grow(listGeneration_);
  const std::int64_t generation = listGeneration_;
  loading_ = true;
  page_.moreEnabled = false;
  const std::int64_t after = reset ? 0 : nextOffset_;
  if (projectPath_) {
    page_.status = QStringLiteral("正在读取项目记录…");
  } else {
    page_.status = reset ? QStringLiteral("正在读取计划快照…") : QStringLiteral("正在读取更早快照…");
  }
  publish();
  QStringList arguments;
  if (projectPath_) {
    arguments = {QStringLiteral("app-project-history"), QStringLiteral("--project"), *projectPath_,
                 QStringLiteral("--action"), QStringLiteral("list"), QStringLiteral("--limit"), QStringLiteral("50"),
                 QStringLiteral("--after"), QString::number(after)};
  } else {
    arguments = {QStringLiteral("app-history"), QStringLiteral("--action"), QStringLiteral("plans"),
                 QStringLiteral("--limit"), QStringLiteral("50"), QStringLiteral("--after"), QString::number(after)};
    if (sessionScope_) arguments << QStringLiteral("--scope") << *sessionScope_;
  }
  run_(withConfig(arguments), guardedBy(alive_, [generation, reset, after](LocalPlansCore& core, std::int32_t status,
                                                                           const std::optional<QJsonObject>& reply,
                                                                           const QString& code) {
         if (generation != core.listGeneration_) return;
         core.loading_ = false;
         core.page_.moreEnabled = true;
         if (!backendSucceeded(status, reply)) {
           core.page_.status = QStringLiteral("记录暂不可读取（") + code + QStringLiteral("）。");
           core.publish();
           return;
         }
         if (!reply::isTrue(*reply, QStringLiteral("available"))) {
           const QString reason = reply::textOr(*reply, QStringLiteral("reason"));
           core.page_.status = reason == QLatin1String("PROJECT_HISTORY_NOT_FOUND") ? QStringLiteral("此项目尚无 .halvix 记录。")
                               : reason == QLatin1String("HISTORY_DATABASE_NOT_FOUND") ? QStringLiteral("尚未找到本机记录库。")
                                                                                       : QStringLiteral("没有可读取的记录。");
           core.page_.moreShown = false;
           if (reset) {
             core.plans_.clear();
             core.selectedRecord_.reset();
             grow(core.detailGeneration_);
             core.reloadList(std::nullopt);
             core.resetSelectionTexts();
           }
           core.publish();
           return;
         }
         if (reset) core.plans_.clear();
         QSet<QString> seen;
         for (const QJsonObject& entry : core.plans_) seen.insert(entry.value(QStringLiteral("record")).toString());
         for (const QJsonValue& value : reply::array(*reply, QStringLiteral("plans")).value_or(QJsonArray{})) {
           if (!value.isObject()) continue;
           const QJsonObject entry = value.toObject();
           const auto record = reply::text(entry, QStringLiteral("record"));
           if (!record || seen.contains(*record)) continue;
           seen.insert(*record);
           core.plans_.push_back(entry);
         }
         core.nextOffset_ = reply::integerOr(*reply, QStringLiteral("nextOffset"), after);
         core.page_.moreShown = reply::isTrue(*reply, QStringLiteral("hasMore"));
         core.loaded_ = true;
         if (core.plans_.empty()) {
           core.page_.status = QStringLiteral("尚无可查看的记录。");
         } else {
           core.page_.status = core.projectPath_ ? QStringLiteral("最新未完成任务置顶 · 点击记录查看内容")
                                                 : QStringLiteral("按会话合并快照 · 显示最新内容");
         }
         // Restore the selection.
         std::optional<int> selectedRow;
         if (core.selectedRecord_) {
           for (size_t i = 0; i < core.plans_.size(); ++i) {
             if (core.plans_[i].value(QStringLiteral("record")).toString() == *core.selectedRecord_) {
               selectedRow = int(i);
               break;
             }
           }
           if (!selectedRow) {
             core.selectedRecord_.reset();
             grow(core.detailGeneration_);
             core.resetSelectionTexts();
           }
         }
         if (!core.selectedRecord_ && !core.plans_.empty()) {
           // Nothing chosen: the first row is, and its text is read.
           core.reloadList(0);
           core.selectRow(0);
           return;
         }
         core.reloadList(selectedRow);
         if (core.selectedRecord_ && reset) {
           grow(core.detailGeneration_);
           core.detailOffset_ = 0;
           core.detailText_.clear();
           core.clearTaskActions();
           core.publish();
           core.readDetail(*core.selectedRecord_, core.detailGeneration_);
           return;
         }
         core.publish();
       }));
}

void LocalPlansCore::refresh() {
  grow(detailGeneration_);
  clearTaskActions();
  loadPlans(true);
}

// ---- Selection and detail --------------------------------------------------------------------------------

void LocalPlansCore::selectRow(int row) {
  if (row < 0 || size_t(row) >= plans_.size()) return;
  const QJsonObject& entry = plans_[size_t(row)];
  const auto record = reply::text(entry, QStringLiteral("record"));
  if (!record) return;
  selectedRecord_ = *record;
  grow(detailGeneration_);
  detailOffset_ = 0;
  detailText_.clear();
  clearTaskActions();
  if (projectPath_) {
    page_.selectionLabel = QStringLiteral("项目记录：") + *record;
  } else {
    page_.selectionLabel = QStringLiteral("快照 ID：") +
                           reply::textOr(entry, QStringLiteral("handoffId"), QStringLiteral("未记录")) +
                           QStringLiteral(" · ") +
                           (reply::text(entry, QStringLiteral("sessionId")) ? QStringLiteral("已关联会话")
                                                                            : QStringLiteral("会话归属未记录"));
  }
  page_.details = QStringLiteral("正在读取任务或计划内容…");
  page_.moreDetailShown = false;
  publish();
  readDetail(*record, detailGeneration_);
}

void LocalPlansCore::loadMoreDetail() {
  if (selectedRecord_) readDetail(*selectedRecord_, detailGeneration_);
}

void LocalPlansCore::readDetail(const QString& record, std::int64_t generation) {
  page_.moreDetailEnabled = false;
  publish();
  QStringList arguments;
  if (projectPath_) {
    arguments = {QStringLiteral("app-project-history"), QStringLiteral("--project"), *projectPath_,
                 QStringLiteral("--action"), QStringLiteral("detail"), QStringLiteral("--record"), record,
                 QStringLiteral("--after"), QString::number(detailOffset_)};
  } else {
    arguments = {QStringLiteral("app-history"), QStringLiteral("--action"), QStringLiteral("plan-detail"),
                 QStringLiteral("--record"), record, QStringLiteral("--after"), QString::number(detailOffset_)};
  }
  run_(withConfig(arguments), guardedBy(alive_, [generation, record](LocalPlansCore& core, std::int32_t status,
                                                                     const std::optional<QJsonObject>& reply,
                                                                     const QString& code) {
         if (generation != core.detailGeneration_ || core.selectedRecord_ != record) return;
         core.page_.moreDetailEnabled = true;
         const auto text = reply ? reply::text(*reply, QStringLiteral("text")) : std::nullopt;
         if (!backendSucceeded(status, reply) || !text) {
           core.page_.details = QStringLiteral("记录内容暂不可读取（") + code + QStringLiteral("）。");
           core.page_.moreDetailShown = false;
           core.clearTaskActions();
           core.publish();
           return;
         }
         const auto taskDirectory = reply::text(*reply, QStringLiteral("taskDirectory"));
         const auto outputPath = reply::text(*reply, QStringLiteral("outputPath"));
         if (taskDirectory && outputPath) {
           core.taskDirectory_ = taskDirectory;
           core.outputDirectory_ = outputPath;
           core.page_.openTaskShown = core.page_.openOutputShown = true;
           const auto session = reply::text(*reply, QStringLiteral("taskSessionId"));
           if (reply::textOr(*reply, QStringLiteral("taskStatus")) == QStringLiteral("进行中") && session) {
             core.taskSessionId_ = session;
             // The prompt names the chosen project: without one (this Mac's snapshots, a backup, a session's
             // plans) there is nothing to copy, so the button stays away.
             core.page_.copyResumeShown = core.projectPath_.has_value();
           } else {
             core.taskSessionId_.reset();
             core.page_.copyResumeShown = false;
           }
         }
         core.detailText_ += *text;
         core.detailOffset_ = reply::integerOr(*reply, QStringLiteral("nextOffset"), core.detailOffset_);
         core.page_.moreDetailShown = reply::isTrue(*reply, QStringLiteral("hasMore"));
         core.page_.details = core.detailText_;
         core.publish();
       }));
}

// ---- Task actions ----------------------------------------------------------------------------------------

void LocalPlansCore::copyResume() {
  if (!projectPath_ || !taskDirectory_ || !taskSessionId_) return;
  const auto prompt = plans::resumePrompt(*projectPath_, *taskDirectory_, *taskSessionId_);
  if (!prompt) return;
  if (desktop_.copyText) desktop_.copyText(*prompt);
  page_.status = QStringLiteral("已复制继续信息，可粘贴到宿主对话中。");
  publish();
}

void LocalPlansCore::revealIfPlain(const std::optional<QString>& path, const QString& failure) {
  if (!path) return;
  // Only an existing plain folder is shown, never opened with whatever handles it.
  if (plans::isPlainDirectory(*path) && desktop_.revealDirectory && desktop_.revealDirectory(*path)) return;
  page_.status = failure;
  publish();
}

void LocalPlansCore::openTaskDirectory() { revealIfPlain(taskDirectory_, QStringLiteral("无法打开任务目录。")); }

void LocalPlansCore::openOutputDirectory() { revealIfPlain(outputDirectory_, QStringLiteral("无法打开展示目录。")); }
