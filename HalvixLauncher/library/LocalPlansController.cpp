#include "library/LocalPlansController.h"

#include "kit/ActionButton.h"
#include "kit/DeferredPage.h"
#include "kit/Dialog.h"
#include "kit/KitFileChooser.h"
#include "kit/FlippedView.h"
#include "kit/Headings.h"
#include "kit/KitColor.h"
#include "kit/KitLabel.h"
#include "kit/SelectableLabel.h"
#include "kit/StatusLine.h"
#include "kit/WrappingLabel.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/Palette.h"
#include "kit/core/SystemColors.h"
#include "library/LibraryWidgets.h"
#include "library/PlansTable.h"
#include "platform/platform.hpp"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

PlansDesktop standardDesktop(PlansDesktop desktop) {
  if (!desktop.copyText) {
    desktop.copyText = [](const QString& text) {
      QClipboard* clipboard = QGuiApplication::clipboard();
      clipboard->clear();
      clipboard->setText(text);
    };
  }
  if (!desktop.revealDirectory) {
    desktop.revealDirectory = [](const QString& path) {
      return plat::current().workspace().reveal_file(path.toStdString());
    };
  }
  return desktop;
}

std::optional<QString> pickPath(QWidget* window, const QString& title, const QString& message, bool folders) {
  FileChooserOptions options;
  options.title = title;
  options.message = message;
  options.rules.folders = folders;
  return runFileChooser(window, options);
}

}  // namespace

LocalPlansController::LocalPlansController(RunClosure run, bool embedded, QTimeZone zone, PlansDesktop desktop)
    : zone(std::move(zone)) {
  core = std::make_unique<LocalPlansCore>(
      [run](const QStringList& arguments, BackendCompletion completion) { run(arguments, std::move(completion)); },
      embedded, standardDesktop(std::move(desktop)));
  chooseBackupFile = [](QWidget* window) {
    return pickPath(window, QStringLiteral("选择备份中的 agent.sqlite"),
                    QStringLiteral("选择 Halvix 备份里的 agent.sqlite；仅以只读方式查看。"), false);
  };
  chooseProjectFolder = [](QWidget* window) {
    return pickPath(window, QStringLiteral("选择项目文件夹"), QStringLiteral("只读查看该项目 .halvix 文件夹中的记录。"), true);
  };
  if (embedded) {
    // Inside the history page, which is itself made late.
    page = new QWidget;
    build(*page);
    core->attach(this);
    return;
  }
  // The standalone page is made when it is first shown (or once the launcher's window is up); until then the
  // rules keep its state.
  auto* deferred = new DeferredPage([this](QWidget& container) { build(container); });
  deferred->onBuilt = [this] { core->attach(this); };
  page = deferred;
}

void LocalPlansController::ensureView() {
  DeferredPage::ensureBuilt(page);
}

LocalPlansController::~LocalPlansController() {
  core->attach(nullptr);
  delete page;
}

void LocalPlansController::chooseBackup() {
  QWidget* window = page ? page->window() : nullptr;
  if (!window || window == page) return;
  QPointer<LocalPlansController> self(this);
  const auto path = chooseBackupFile(window);
  if (!self || !path) return;
  if (!core->chooseBackupFile(*path)) {
    refuseBackupFile(window);
  }
}

void LocalPlansController::chooseProject() {
  QWidget* window = page ? page->window() : nullptr;
  if (!window || window == page) return;
  QPointer<LocalPlansController> self(this);
  const auto path = chooseProjectFolder(window);
  if (self && path) core->chooseProjectFolder(*path);
}

void LocalPlansController::build(QWidget& container) {
  QObject* context = this;
  const bool embedded = core->embedded();

  auto* title = new KitLabel(QStringLiteral("任务计划"));
  title->setToolTip(QStringLiteral("查看项目内的任务记录、教训和工具问题，或查看这台 Mac 保存的计划快照。"));
  title->setAccessibleDescription(title->toolTip());
  auto* refresh = pageButton(QStringLiteral("刷新"), context, [this] { core->refresh(); });
  heading = flightPageHeading(title, QStringLiteral("本机与项目记录"), {refresh});

  sourceLabel = pageLabel(QStringLiteral("当前连接的本机记录"), KitWeight::regular, SystemColors::secondaryLabel);
  currentButton = pageButton(QStringLiteral("返回当前记录"), context, [this] { core->showCurrent(); });
  auto* projectButton = pageButton(QStringLiteral("选择项目"), context, [this] { chooseProject(); });
  auto* backupButton = pageButton(QStringLiteral("选择备份"), context, [this] { chooseBackup(); });
  sourceRow = pageRow({sourceLabel, currentButton, projectButton, backupButton}, 8, 0);
  // Only ever hidden here: shown before they have a parent, they would become windows of their own for a moment.
  if (embedded) {
    heading->hide();
    sourceRow->hide();
  }

  listTitle = embedded ? QStringLiteral("当前会话的任务计划") : QStringLiteral("计划与项目记录");
  QWidget* listHeader = groupHeader(QString(), listTitle);
  listHeader->setToolTip(QStringLiteral(
      "项目记录优先显示最新未完成任务；任务进度保存在 PROCESS.md，点击刷新重新读取。展示目录可存放 HTML 等展示文件。压缩记录来自宿主提供的内容。"));
  listHeader->setAccessibleDescription(listHeader->toolTip());

  status = pageStatusLine(QStringLiteral("正在读取计划快照…"));
  moreButton = pageButton(QStringLiteral("加载更早快照"), context, [this] { core->loadMore(); });
  QWidget* listRow = pageRow({status, moreButton}, 8, 0);

  plansTable = new PlansTable(zone);
  plansTable->onSelect = [this](int row) { core->selectRow(row); };
  tableScroll = new RoundedFrame(plainScroll(plansTable));

  moreDetailButton = pageButton(QStringLiteral("加载更多内容"), context, [this] { core->loadMoreDetail(); });
  QWidget* detailHeader = pageRow({groupHeader(QStringLiteral("02"), QStringLiteral("任务与计划内容")), moreDetailButton}, 8, 0);

  selectionLabel = selectablePageLabel(QStringLiteral("选择一份计划快照"), KitWeight::regular, SystemColors::secondaryLabel);

  copyResume = pageButton(QStringLiteral("复制继续信息"), context, [this] { core->copyResume(); });
  openTask = pageButton(QStringLiteral("打开任务目录"), context, [this] { core->openTaskDirectory(); });
  openOutput = pageButton(QStringLiteral("打开展示目录"), context, [this] { core->openOutputDirectory(); });
  auto* spacer = new QWidget;
  QWidget* taskRow = pageRow({copyResume, openTask, openOutput, spacer}, 8, 3);

  details = detailTextView(QStringLiteral("选择一份快照查看目标、步骤与进度。"), kitFont(12, KitWeight::regular),
                           QStringLiteral("任务记录与计划内容"), 12);
  detailScroll = new RoundedFrame(details);

  auto* document = new FlippedView;
  auto* column = new QVBoxLayout(document);
  // Embedded, the column lines up with the history page's own column.
  column->setContentsMargins(embedded ? 0 : 20, 20, embedded ? 0 : 20, 24);
  column->setSpacing(9);
  for (QWidget* item : {heading, sourceRow, listHeader, listRow, tableScroll, detailHeader,
                        static_cast<QWidget*>(selectionLabel), taskRow, detailScroll}) {
    column->addWidget(item);
    if (item == tableScroll) column->addSpacing(12 - 9);
  }
  column->addStretch(1);
  pageScroll = plainScroll(document);
  auto* pageLayout = new QVBoxLayout(&container);
  pageLayout->setContentsMargins(0, 0, 0, 0);
  pageLayout->addWidget(pageScroll);
  onViewportResize(pageScroll, this, [this] { fitScrollHeights(); });
  for (QWidget* hidden : {currentButton, moreButton, moreDetailButton, copyResume, openTask, openOutput}) {
    hidden->setVisible(false);
  }
  fitScrollHeights();
}

void LocalPlansController::fitScrollHeights() {
  if (!pageScroll) return;
  const int clip = pageScroll->viewport()->height();
  tableScroll->setFixedHeight(std::max(120, int(clip * 0.24)));
  detailScroll->setFixedHeight(std::max(160, int(clip * 0.34)));
}

void LocalPlansController::pageChanged(const PlansPageState& s) {
  sourceLabel->setText(s.sourceLabel);
  status->setText(s.status);
  selectionLabel->setText(s.selectionLabel);
  if (details->toPlainText() != s.details) details->setPlainText(s.details);
  currentButton->setVisible(s.currentShown);
  if (moreButton->label() != s.moreLabel) moreButton->setLabel(s.moreLabel);
  moreButton->setVisible(s.moreShown);
  moreButton->setEnabled(s.moreEnabled);
  moreDetailButton->setVisible(s.moreDetailShown);
  moreDetailButton->setEnabled(s.moreDetailEnabled);
  copyResume->setVisible(s.copyResumeShown);
  openTask->setVisible(s.openTaskShown);
  openOutput->setVisible(s.openOutputShown);
}

void LocalPlansController::listReloaded(const std::vector<QJsonObject>& plans, std::optional<int> selected,
                                        bool projectSource) {
  plansTable->setRows(plans, selected, projectSource);
}
