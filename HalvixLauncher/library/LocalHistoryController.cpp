#include "library/LocalHistoryController.h"

#include "kit/ActionButton.h"
#include "kit/Dialog.h"
#include "kit/FlippedView.h"
#include "kit/Headings.h"
#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/KitLabel.h"
#include "kit/SettingsGroup.h"
#include "kit/SymbolTile.h"
#include "kit/WrappingLabel.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/Palette.h"
#include "kit/core/SystemColors.h"
#include "library/HistoryOutline.h"
#include "library/HistoryRecordsTable.h"

#include <QEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

WrappingLabel* wrapping(const QString& text, KitWeight weight, const DynColor& colour, bool monospaced = false) {
  auto* label = new WrappingLabel(text);
  if (monospaced) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(qtPointSize(12));
    label->setFont(font);
  } else {
    label->setFont(kitFont(12, weight));
  }
  label->setTextColor(colour);
  return label;
}

ActionButton* button(const QString& title, QObject* context, std::function<void()> action) {
  auto* control = new ActionButton(title, ActionButton::Kind::secondary);
  control->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  QObject::connect(control, &QAbstractButton::clicked, context, [action] { action(); });
  return control;
}

QWidget* row(const QList<QWidget*>& items, int spacing, int stretchAfter) {
  auto* container = new QWidget;
  auto* layout = new QHBoxLayout(container);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  for (int i = 0; i < items.size(); ++i) {
    layout->addWidget(items[i], i == stretchAfter ? 1 : 0, Qt::AlignVCenter);
    if (i == stretchAfter && i + 1 < items.size()) layout->addStretch(0);
  }
  return container;
}

QWidget* padded(const QList<QWidget*>& items, const QMargins& margins, int spacing) {
  auto* container = new QWidget;
  auto* layout = new QVBoxLayout(container);
  layout->setContentsMargins(margins);
  layout->setSpacing(spacing);
  for (QWidget* item : items) layout->addWidget(item);
  return container;
}

// The 1-point rounded border around the timeline and the detail text.
class RoundedFrame : public QWidget {
 public:
  explicit RoundedFrame(QWidget* content) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(content);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(path, resolved(this, FlightTheme::bg1));
    painter.setPen(QPen(resolved(this, FlightTheme::border), 1));
    painter.drawPath(path);
  }
};

const QString thinScroller = QStringLiteral(
    "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px 2px 2px 0; }"
    "QScrollBar::handle:vertical { background: rgba(128, 128, 128, 110); border-radius: 3px; min-height: 28px; }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }");

QScrollArea* plainScroll(QWidget* content) {
  auto* scroll = new QScrollArea;
  scroll->setWidget(content);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The same thin scroller as the settings page, over the page's own background.
  scroll->verticalScrollBar()->setStyleSheet(thinScroller);
  scroll->setAutoFillBackground(false);
  scroll->viewport()->setAutoFillBackground(false);
  // setWidget() makes the content paint the palette's window colour; the page's canvas shows through instead.
  content->setAutoFillBackground(false);
  return scroll;
}

}  // namespace

LocalHistoryController::LocalHistoryController(RunClosure run, std::function<void()> onTreeSelection,
                                               std::function<void()> onProjectSelection, HistoryClock clock) {
  if (!clock.after) {
    clock.after = [this](int ms, std::function<void()> work) { QTimer::singleShot(ms, this, std::move(work)); };
  }
  core = std::make_unique<LocalHistoryCore>(
      [run](const QStringList& arguments, HistoryCompletion completion) { run(arguments, std::move(completion)); },
      std::move(onTreeSelection), std::move(onProjectSelection), std::move(clock));
  chooseBackupFile = [](QWidget* window) -> std::optional<QString> {
    QFileDialog dialog(window, QStringLiteral("选择备份中的 agent.sqlite"));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("选择 Halvix 备份里的 agent.sqlite；仅以只读方式查看。"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first();
  };
  buildSidebarTree();
  buildView();
  core->attach(this);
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
    presentDialog(window, QStringLiteral("exclamationmark.triangle"), Palette::amber, QStringLiteral("请选择 agent.sqlite"),
                  QStringLiteral("请在 Halvix 备份目录中选择 agent.sqlite 记录库。"), QStringLiteral("好"),
                  ActionButton::Kind::primary, std::nullopt, [](bool) {});
  }
}

void LocalHistoryController::buildSidebarTree() {
  tree = new QWidget;
  auto* title = new KitLabel(QStringLiteral("最近会话"));
  QFont titleFont = FlightTheme::mono(10, KitWeight::regular);
  titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
  title->setFont(titleFont);
  title->setTextColor(FlightTheme::text3);
  treeMessage = wrapping(QStringLiteral("正在读取会话…"), KitWeight::regular, SystemColors::secondaryLabel);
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

void LocalHistoryController::buildView() {
  page = new QWidget;
  QObject* context = this;

  auto* heading = new KitLabel(QStringLiteral("会话历史"));
  heading->setToolTip(QStringLiteral("查看当前连接或手动选择的备份记录；备份保持只读，不会导入当前库。"));
  auto* projectRecords = button(QStringLiteral("项目记录"), context, [this] { core->openProjectRecords(); });
  auto* refresh = button(QStringLiteral("刷新"), context, [this] { core->refresh(); });
  QWidget* headingRow = flightPageHeading(heading, QStringLiteral("本机记录"), {projectRecords, refresh});

  historySource = wrapping(QStringLiteral("当前连接的本机记录"), KitWeight::regular, SystemColors::secondaryLabel);
  currentHistoryButton = button(QStringLiteral("返回当前记录"), context, [this] { core->showCurrentHistory(); });
  auto* backupButton = button(QStringLiteral("选择备份"), context, [this] { chooseHistoryBackup(); });
  QWidget* sourceRow = row({historySource, currentHistoryButton, backupButton}, 8, 0);

  filterProject = new KitLabel(QStringLiteral("选择一段会话"));
  filterProject->setFont(kitFont(12, KitWeight::semibold));
  filterProject->setTextColor(SystemColors::label);
  toggleRecordsButton = button(QStringLiteral("查看操作记录"), context, [this] { core->toggleRecords(); });
  filterPath = wrapping({}, KitWeight::regular, SystemColors::label, true);
  filterMeta = wrapping(QStringLiteral("从左侧选择会话；未关联会话的记录单独显示。"), KitWeight::regular,
                        SystemColors::secondaryLabel);
  auto* statisticsTitle = new KitLabel(QStringLiteral("工具调用统计 · 按次数排序"));
  statisticsTitle->setFont(kitFont(12, KitWeight::semibold));
  statisticsTitle->setTextColor(SystemColors::label);
  statisticsMoreButton = button(QStringLiteral("更多工具"), context, [this] { core->loadMoreStatistics(); });
  statisticsHeading = row({statisticsTitle, statisticsMoreButton}, 8, 0);
  statisticsText = wrapping({}, KitWeight::regular, SystemColors::secondaryLabel);
  auto* overview = new SettingsGroup(
      {padded({row({filterProject, toggleRecordsButton}, 12, 0), filterPath, filterMeta, statisticsHeading, statisticsText},
              QMargins(14, 12, 14, 12), 8)},
      60);

  // Stand-in for the session's plans until the plans page embeds itself here.
  auto* plansTitle = new KitLabel(QStringLiteral("此会话的任务计划"));
  plansTitle->setFont(kitFont(12, KitWeight::semibold));
  plansTitle->setTextColor(SystemColors::label);
  auto* plansNote = wrapping(QStringLiteral("此会话保存的任务计划会显示在这里。"), KitWeight::regular,
                             SystemColors::secondaryLabel);
  auto* plansBody = padded({plansTitle, plansNote}, QMargins(14, 12, 14, 12), 6);
  qobject_cast<QVBoxLayout*>(plansBody->layout())->addStretch(1);
  plansView = new SettingsGroup({plansBody}, 60);
  plansView->setFixedHeight(430);

  recordsSection = groupHeader(QStringLiteral("02"), QStringLiteral("工具调用时间线"));
  status = wrapping(QStringLiteral("正在读取本机记录…"), KitWeight::regular, SystemColors::secondaryLabel);
  moreButton = button(QStringLiteral("加载更早记录"), context, [this] { core->loadMore(); });
  statusRow = row({status, moreButton}, 12, 0);

  emptyTitle = new KitLabel(QStringLiteral("正在读取本机记录"));
  emptyTitle->setFont(kitFont(13, KitWeight::semibold));
  emptyTitle->setTextColor(SystemColors::label);
  emptyHelp = wrapping(QStringLiteral("正在检查这台机器保存的记录。"), KitWeight::regular, SystemColors::secondaryLabel);
  auto* emptyTexts = padded({emptyTitle, emptyHelp}, QMargins(), 4);
  auto* tile = new SymbolTile(QStringLiteral("clock.arrow.circlepath"), std::nullopt, true, 28);
  tile->setFixedSize(28, 28);
  auto* emptyRow = row({tile, emptyTexts}, 12, 1);
  emptyRow->layout()->setContentsMargins(14, 14, 14, 14);
  emptyCard = new SettingsGroup({emptyRow}, 60);

  recordsTable = new HistoryRecordsTable(core->zone());
  recordsTable->onSelect = [this](std::optional<int> row) { core->selectRecord(row); };
  tableScroll = new RoundedFrame(plainScroll(recordsTable));

  detailMoreButton = button(QStringLiteral("加载更多详情"), context, [this] { core->loadMoreDetail(); });
  detailHeading = row({groupHeader(QStringLiteral("03"), QStringLiteral("记录详情")), detailMoreButton}, 12, 0);
  detailProject = wrapping({}, KitWeight::semibold, SystemColors::label);
  detailPath = wrapping({}, KitWeight::regular, SystemColors::secondaryLabel, true);
  detailMeta = wrapping({}, KitWeight::regular, SystemColors::secondaryLabel);
  detailContext = new SettingsGroup({padded({detailProject, detailPath, detailMeta}, QMargins(14, 12, 14, 12), 5)}, 60);

  details = new QPlainTextEdit(QStringLiteral("选择一条记录查看实际参数和回执。"));
  details->setReadOnly(true);
  details->setFrameShape(QFrame::NoFrame);
  QFont detailFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  detailFont.setPointSizeF(qtPointSize(12));
  details->setFont(detailFont);
  details->setAccessibleName(QStringLiteral("调用记录详情"));
  // 12 points beside the text, 10 above and below it.
  details->document()->setDocumentMargin(10);
  details->setContentsMargins(2, 0, 2, 0);
  QPalette detailPalette = details->palette();
  detailPalette.setColor(QPalette::Base, Qt::transparent);
  detailPalette.setColor(QPalette::Text, resolved(page, FlightTheme::text1));
  details->setPalette(detailPalette);
  details->viewport()->setAutoFillBackground(false);
  details->verticalScrollBar()->setStyleSheet(thinScroller);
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
  auto* pageLayout = new QVBoxLayout(page);
  pageLayout->setContentsMargins(0, 0, 0, 0);
  pageLayout->addWidget(pageScroll);
  pageScroll->viewport()->installEventFilter(this);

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

void LocalHistoryController::recordsReloaded(const std::vector<QJsonObject>& rows) { recordsTable->setRows(rows); }

void LocalHistoryController::switchPlans(const std::optional<QString>&, const QString& session) {
  plansSessionScope = session;
}

bool LocalHistoryController::eventFilter(QObject* watched, QEvent* event) {
  if (pageScroll && watched == pageScroll->viewport() && event->type() == QEvent::Resize) fitScrollHeights();
  return QObject::eventFilter(watched, event);
}
