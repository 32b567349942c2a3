#include "library/LocalHistoryController.h"

#include "kit/ActionButton.h"
#include "kit/DeferredPage.h"
#include "kit/Dialog.h"
#include "kit/KitFileChooser.h"
#include "kit/FlippedView.h"
#include "kit/Headings.h"
#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/KitLabel.h"
#include "kit/SelectableLabel.h"
#include "kit/SettingsGroup.h"
#include "kit/StatusLine.h"
#include "kit/SymbolTile.h"
#include "kit/WrappingLabel.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/Palette.h"
#include "kit/core/SystemColors.h"
#include "library/HistoryOutline.h"
#include "library/HistoryRecordsTable.h"
#include "library/LibraryWidgets.h"
#include "library/LocalPlansController.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>


LocalHistoryController::LocalHistoryController(RunClosure run, std::function<void()> onTreeSelection,
                                               std::function<void()> onProjectSelection, HistoryClock clock) {
  if (!clock.after) {
    clock.after = [this](int ms, std::function<void()> work) { QTimer::singleShot(ms, this, std::move(work)); };
  }
  core = std::make_unique<LocalHistoryCore>(
      [run](const QStringList& arguments, HistoryCompletion completion) { run(arguments, std::move(completion)); },
      std::move(onTreeSelection), std::move(onProjectSelection), std::move(clock));
  chooseBackupFile = [](QWidget* window) -> std::optional<QString> {
    FileChooserOptions options;
    options.title = QStringLiteral("选择备份中的 agent.sqlite");
    options.message = QStringLiteral("选择 Halvix 备份里的 agent.sqlite；仅以只读方式查看。");
    return runFileChooser(window, options);
  };
  buildSidebarTree();
  // The page is made when it is first shown (or once the launcher's window is up); until then the rules keep
  // its state, and the records and the plans' source wait here.
  auto* deferred = new DeferredPage([this, run = std::move(run)](QWidget& container) { buildView(container, run); });
  deferred->onBuilt = [this] { pageBuilt(); };
  page = deferred;
  core->attach(this);
}

void LocalHistoryController::ensureView() {
  DeferredPage::ensureBuilt(page);
}

void LocalHistoryController::pageBuilt() {
  core->attach(this);
  if (pendingRecords) recordsTable->setRows(*std::exchange(pendingRecords, std::nullopt));
  if (pendingPlansSource) {
    const auto [configPath, session] = *std::exchange(pendingPlansSource, std::nullopt);
    plans->rules().switchSource(configPath, std::nullopt, session);
  }
}

LocalHistoryController::~LocalHistoryController() {
  core->attach(nullptr);
  delete page;
  delete tree;
}

void LocalHistoryController::setHistoryVisible(bool visible) {
  LocalHistoryArea::setHistoryVisible(visible);
  core->setHistoryVisible(visible);
}

void LocalHistoryController::chooseHistoryBackup() {
  QWidget* window = page ? page->window() : nullptr;
  if (!window) return;
  QPointer<LocalHistoryController> self(this);
  const auto path = chooseBackupFile(window);
  if (!self || !path) return;
  if (!core->chooseBackupFile(*path)) {
    refuseBackupFile(window);
  }
}

void LocalHistoryController::buildSidebarTree() {
  tree = new QWidget;
  auto* title = new KitLabel(QStringLiteral("最近会话"));
  QFont titleFont = FlightTheme::mono(10, KitWeight::regular);
  titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
  title->setFont(titleFont);
  title->setTextColor(FlightTheme::text3);
  treeMessage = pageLabel(QStringLiteral("正在读取会话…"), KitWeight::regular, SystemColors::secondaryLabel);
  outlineView = new HistoryOutline;
  outlineView->onChoose = [this](const HistoryTreeNode* node) { core->chooseNode(node); };
  auto* scroll = plainScroll(outlineView);
  scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
  auto* layout = new QVBoxLayout(tree);
  layout->setContentsMargins(10, 12, 0, 8);
  layout->setSpacing(6);
  layout->addWidget(title);
  layout->addWidget(treeMessage);
  auto* narrower = new QWidget;
  auto* narrowerLayout = new QVBoxLayout(narrower);
  narrowerLayout->setContentsMargins(0, 0, 10, 0);
  narrowerLayout->addWidget(scroll);
  layout->addWidget(narrower, 1);
}

void LocalHistoryController::buildView(QWidget& container, const RunClosure& run) {
  QObject* context = this;

  auto* heading = new KitLabel(QStringLiteral("会话历史"));
  heading->setToolTip(QStringLiteral("查看当前连接或手动选择的备份记录；备份保持只读，不会导入当前库。"));
  auto* projectRecords = pageButton(QStringLiteral("项目记录"), context, [this] { core->openProjectRecords(); });
  auto* refresh = pageButton(QStringLiteral("刷新"), context, [this] { core->refresh(); });
  QWidget* headingRow = flightPageHeading(heading, QStringLiteral("本机记录"), {projectRecords, refresh});

  historySource = pageLabel(QStringLiteral("当前连接的本机记录"), KitWeight::regular, SystemColors::secondaryLabel);
  currentHistoryButton = pageButton(QStringLiteral("返回当前记录"), context, [this] { core->showCurrentHistory(); });
  auto* backupButton = pageButton(QStringLiteral("选择备份"), context, [this] { chooseHistoryBackup(); });
  QWidget* sourceRow = pageRow({historySource, currentHistoryButton, backupButton}, 8, 0);

  filterProject = new KitLabel(QStringLiteral("选择一段会话"));
  filterProject->setFont(kitFont(12, KitWeight::semibold));
  filterProject->setTextColor(SystemColors::label);
  toggleRecordsButton = pageButton(QStringLiteral("查看操作记录"), context, [this] { core->toggleRecords(); });
  filterPath = selectablePageLabel({}, KitWeight::regular, SystemColors::label, true);
  filterMeta = selectablePageLabel(QStringLiteral("从左侧选择会话；未关联会话的记录单独显示。"), KitWeight::regular,
                        SystemColors::secondaryLabel);
  auto* statisticsTitle = new KitLabel(QStringLiteral("工具调用统计 · 按次数排序"));
  statisticsTitle->setFont(kitFont(12, KitWeight::semibold));
  statisticsTitle->setTextColor(SystemColors::label);
  statisticsMoreButton = pageButton(QStringLiteral("更多工具"), context, [this] { core->loadMoreStatistics(); });
  statisticsHeading = pageRow({statisticsTitle, statisticsMoreButton}, 8, 0);
  statisticsText = selectablePageLabel({}, KitWeight::regular, SystemColors::secondaryLabel);
  auto* overview = new SettingsGroup(
      {paddedColumn({pageRow({filterProject, toggleRecordsButton}, 12, 0), filterPath, filterMeta, statisticsHeading, statisticsText},
              QMargins(14, 12, 14, 12), 8)},
      60);

  // The chosen session's plans, read through the same backend.
  plans = std::make_unique<LocalPlansController>(run, true, core->zone());
  plansView = plans->view();
  plansView->setFixedHeight(430);

  recordsSection = groupHeader(QStringLiteral("02"), QStringLiteral("工具调用时间线"));
  status = pageStatusLine(QStringLiteral("正在读取本机记录…"));
  moreButton = pageButton(QStringLiteral("加载更早记录"), context, [this] { core->loadMore(); });
  statusRow = pageRow({status, moreButton}, 12, 0);

  emptyTitle = new KitLabel(QStringLiteral("正在读取本机记录"));
  emptyTitle->setFont(kitFont(13, KitWeight::semibold));
  emptyTitle->setTextColor(SystemColors::label);
  emptyHelp = pageLabel(QStringLiteral("正在检查这台机器保存的记录。"), KitWeight::regular, SystemColors::secondaryLabel);
  auto* emptyTexts = paddedColumn({emptyTitle, emptyHelp}, QMargins(), 4);
  auto* tile = new SymbolTile(QStringLiteral("clock.arrow.circlepath"), std::nullopt, true, 28);
  tile->setFixedSize(28, 28);
  auto* emptyRow = pageRow({tile, emptyTexts}, 12, 1);
  emptyRow->layout()->setContentsMargins(14, 14, 14, 14);
  emptyCard = new SettingsGroup({emptyRow}, 60);

  recordsTable = new HistoryRecordsTable(core->zone());
  recordsTable->onSelect = [this](std::optional<int> row) { core->selectRecord(row); };
  tableScroll = new RoundedFrame(plainScroll(recordsTable));

  detailMoreButton = pageButton(QStringLiteral("加载更多详情"), context, [this] { core->loadMoreDetail(); });
  detailHeading = pageRow({groupHeader(QStringLiteral("03"), QStringLiteral("记录详情")), detailMoreButton}, 12, 0);
  detailProject = selectablePageLabel({}, KitWeight::semibold, SystemColors::label);
  detailPath = selectablePageLabel({}, KitWeight::regular, SystemColors::secondaryLabel, true);
  detailMeta = selectablePageLabel({}, KitWeight::regular, SystemColors::secondaryLabel);
  detailContext = new SettingsGroup({paddedColumn({detailProject, detailPath, detailMeta}, QMargins(14, 12, 14, 12), 5)}, 60);

  QFont detailFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  detailFont.setPointSizeF(qtPointSize(12));
  // 12 points beside the text, 10 above and below it.
  details = detailTextView(QStringLiteral("选择一条记录查看实际参数和回执。"), detailFont, QStringLiteral("调用记录详情"), 10);
  detailScroll = new RoundedFrame(details);

  auto* document = new FlippedView;
  auto* stack = new QVBoxLayout(document);
  stack->setContentsMargins(20, 20, 20, 24);
  stack->setSpacing(8);
  const QList<QWidget*> items{headingRow,     sourceRow,   groupHeader(QStringLiteral("01"), QStringLiteral("会话概览")),
                              overview,       plansView,   recordsSection,
                              statusRow,      emptyCard,   tableScroll,
                              detailHeading,  detailContext, detailScroll};
  for (QWidget* item : items) {
    stack->addWidget(item);
    if (item == overview || item == tableScroll) stack->addSpacing(4);
  }
  stack->addStretch(1);
  pageScroll = plainScroll(document);
  auto* pageLayout = new QVBoxLayout(&container);
  pageLayout->setContentsMargins(0, 0, 0, 0);
  pageLayout->addWidget(pageScroll);
  onViewportResize(pageScroll, this, [this] { fitScrollHeights(); });

  for (QWidget* hidden : {static_cast<QWidget*>(currentHistoryButton), static_cast<QWidget*>(toggleRecordsButton),
                          static_cast<QWidget*>(filterPath), statisticsHeading, static_cast<QWidget*>(statisticsText),
                          static_cast<QWidget*>(statisticsMoreButton), static_cast<QWidget*>(moreButton),
                          static_cast<QWidget*>(detailMoreButton), recordsSection, statusRow, emptyCard, tableScroll,
                          detailHeading, detailContext, detailScroll, plansView}) {
    hidden->setVisible(false);
  }
  fitScrollHeights();
}

void LocalHistoryController::fitScrollHeights() {
  if (!pageScroll) return;
  const int viewport = pageScroll->viewport()->height();
  tableScroll->setFixedHeight(std::max(100, int(viewport * 0.27)));
  detailScroll->setFixedHeight(std::max(120, int(viewport * 0.27)));
}

void LocalHistoryController::pageChanged(const HistoryPageState& s) {
  treeMessage->setText(s.treeMessage);
  treeMessage->setVisible(s.treeMessageVisible);
  // Not made yet: it takes the rules' state when it is.
  if (!pageScroll) return;
  historySource->setText(s.historySource);
  currentHistoryButton->setVisible(s.currentHistoryShown);
  filterProject->setText(s.filterProject);
  filterPath->setText(s.filterPath);
  filterPath->setVisible(s.filterPathShown);
  filterMeta->setText(s.filterMeta);
  toggleRecordsButton->setVisible(s.toggleRecordsShown);
  if (toggleRecordsButton->label() != s.toggleRecordsLabel) toggleRecordsButton->setLabel(s.toggleRecordsLabel);
  statisticsHeading->setVisible(s.statisticsShown);
  statisticsText->setVisible(s.statisticsShown);
  statisticsText->setText(s.statisticsText);
  if (statisticsMoreButton->label() != s.statisticsMoreLabel) statisticsMoreButton->setLabel(s.statisticsMoreLabel);
  statisticsMoreButton->setVisible(s.statisticsMoreShown);
  statisticsMoreButton->setEnabled(s.statisticsMoreEnabled);
  plansView->setVisible(s.plansShown);
  recordsSection->setVisible(s.recordsShown);
  statusRow->setVisible(s.recordsShown);
  status->setText(s.status);
  moreButton->setVisible(s.moreShown);
  moreButton->setEnabled(s.moreEnabled);
  emptyCard->setVisible(s.emptyShown);
  emptyTitle->setText(s.emptyTitle);
  emptyHelp->setText(s.emptyHelp);
  tableScroll->setVisible(s.tableShown);
  detailHeading->setVisible(s.detailShown);
  detailScroll->setVisible(s.detailShown);
  detailContext->setVisible(s.detailContextShown);
  detailProject->setText(s.detailProject);
  detailPath->setText(s.detailPath);
  detailMeta->setText(s.detailMeta);
  if (details->toPlainText() != s.detailText) details->setPlainText(s.detailText);
  detailMoreButton->setVisible(s.detailMoreShown);
  detailMoreButton->setEnabled(s.detailMoreEnabled);
}

void LocalHistoryController::treeReplaced(const HistoryTreeNodes& roots, const QSet<QString>& expand) {
  outlineView->setTree(roots, expand);
}

QSet<QString> LocalHistoryController::expandedGroupKeys() const { return outlineView->expandedKeys(); }

void LocalHistoryController::selectTreeNode(const HistoryTreeNode* node) { outlineView->selectNode(node); }

void LocalHistoryController::recordsReloaded(const std::vector<QJsonObject>& rows) {
  if (!recordsTable) {
    pendingRecords = rows;
    return;
  }
  recordsTable->setRows(rows);
}

void LocalHistoryController::switchPlans(const std::optional<QString>& configPath, const QString& session) {
  if (!plans) {
    pendingPlansSource = {configPath, session};
    return;
  }
  plans->rules().switchSource(configPath, std::nullopt, session);
}

