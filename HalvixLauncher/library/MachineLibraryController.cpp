#include "library/MachineLibraryController.h"

#include "kit/ActionButton.h"
#include "kit/Dialog.h"
#include "kit/KitFileChooser.h"
#include "kit/Headings.h"
#include "kit/KitLabel.h"
#include "kit/SettingsGroup.h"
#include "kit/StatusLine.h"
#include "kit/WrappingLabel.h"
#include "kit/core/Palette.h"
#include "kit/core/SystemColors.h"
#include "library/LibraryList.h"
#include "library/LibraryWidgets.h"

#include <QComboBox>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

std::optional<QString> pick(QWidget* window, const QString& message, bool folders, const QStringList& extensions = {}) {
  FileChooserOptions options;
  options.message = message;
  options.rules.folders = folders;
  options.rules.fileExtensions = extensions;
  return runFileChooser(window, options);
}

}  // namespace

MachineLibraryController::MachineLibraryController(RunClosure run, MachineLibraryCore::After after) {
  if (!after) {
    after = [this](int ms, std::function<void()> work) { QTimer::singleShot(ms, this, std::move(work)); };
  }
  core = std::make_unique<MachineLibraryCore>(
      [run](const QStringList& arguments, BackendCompletion completion) { run(arguments, std::move(completion)); },
      std::move(after));
  chooseScanFolder = [](QWidget* window) { return pick(window, QStringLiteral("选择要扫描 Skill 和 MCP 配置的文件夹。"), true); };
  chooseSkillFolder = [](QWidget* window) { return pick(window, QStringLiteral("选择包含 SKILL.md 的 Skill 文件夹。"), true); };
  chooseMcpFile = [](QWidget* window) {
    return pick(window, QStringLiteral("选择包含 MCP 服务器的 JSON 或 TOML 配置文件。"), false,
                {QStringLiteral("json"), QStringLiteral("toml")});
  };
  build();
  core->attach(this);
}

MachineLibraryController::~MachineLibraryController() {
  core->attach(nullptr);
  delete page;
}

bool MachineLibraryController::inWindow() const { return page && page->window() && page->window() != page; }

void MachineLibraryController::withPicked(const std::function<std::optional<QString>(QWidget*)>& chooser,
                                          const std::function<void(const QString&)>& use) {
  if (!inWindow()) return;
  QPointer<MachineLibraryController> self(this);
  const auto path = chooser(page->window());
  if (self && path) use(*path);
}

void MachineLibraryController::scanFolder() {
  withPicked(chooseScanFolder, [this](const QString& path) { core->scanFolderChosen(path); });
}

void MachineLibraryController::addSkill() {
  withPicked(chooseSkillFolder, [this](const QString& path) { core->addSkillChosen(path); });
}

void MachineLibraryController::addMcp() {
  withPicked(chooseMcpFile, [this](const QString& path) { core->inspectMcp(path); });
}

void MachineLibraryController::build() {
  page = new QWidget;
  QObject* context = this;
  titleLabel = new KitLabel(QStringLiteral("Skills"));
  titleLabel->setToolTip(QStringLiteral("展开平台查看来源和项目；使用分组复选框选择项目，也可扫描文件夹或手动选择来源。"));
  titleLabel->setAccessibleDescription(titleLabel->toolTip());
  scanButton = pageButton(QStringLiteral("重新扫描"), context, [this] { core->scanCommon(); });
  scanFolderButton = pageButton(QStringLiteral("扫描文件夹"), context, [this] { scanFolder(); });
  QWidget* heading = flightPageHeading(titleLabel, QStringLiteral("本机资源库"), {scanButton, scanFolderButton});

  listView = new LibraryList(*core);
  auto* scroll = plainScroll(listView);
  scroll->setMinimumHeight(150);
  scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
  auto* card = new SettingsGroup({scroll}, 60);
  card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

  status = pageStatusLine(QStringLiteral("正在读取…"));

  addSkillButton = pageButton(QStringLiteral("添加 Skill"), context, [this] { addSkill(); });
  addMcpButton = pageButton(QStringLiteral("添加 MCP"), context, [this] { addMcp(); });
  remove = pageButton(QStringLiteral("移除"), context, [this] { core->removeSelected(); });
  addSelected = new ActionButton(QStringLiteral("添加已勾选"), ActionButton::Kind::primary);
  addSelected->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  QObject::connect(addSelected, &QAbstractButton::clicked, this, [this] { core->addSelected(); });
  auto* spacer = new QWidget;
  QWidget* bar = pageRow({addSkillButton, addMcpButton, spacer, remove, addSelected}, 8, 2);

  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(20, 20, 20, 24);
  column->setSpacing(12);
  column->addWidget(heading);
  column->addWidget(groupHeader(QStringLiteral("01"), QStringLiteral("已添加与可用来源")));
  column->addWidget(card, 1);
  column->addWidget(status);
  column->addWidget(bar);
}

void MachineLibraryController::pageChanged(const MachineLibraryPageState& s) {
  titleLabel->setText(s.title);
  listView->setAccessibleName(s.tableAccessibleName);
  status->setText(s.status);
  addSkillButton->setVisible(s.addSkillShown);
  addMcpButton->setVisible(s.addMcpShown);
  for (ActionButton* button : {scanButton, scanFolderButton, addSkillButton, addMcpButton}) button->setEnabled(s.scanEnabled);
  if (addSelected->label() != s.addSelectedLabel) {
    addSelected->setLabel(s.addSelectedLabel);
    addSelected->applySurface(false);
  }
  addSelected->setEnabled(s.addSelectedEnabled);
  remove->setEnabled(s.removeEnabled);
}

void MachineLibraryController::rowsReloaded(bool clearSelection) {
  // The rules hold the chosen row; the list reads rows and states as it draws them.
  if (clearSelection) {
    listView->reload();
  } else {
    listView->update();
  }
}

void MachineLibraryController::pickServer(const QStringList& titles, std::function<void(std::optional<int>)> chosen) {
  if (!inWindow()) return;
  auto* popup = new QComboBox;
  popup->addItems(titles);
  popup->setFixedSize(360, 28);
  picker = popup;
  presentDialog(page->window(), QStringLiteral("server.rack"), Palette::signal, QStringLiteral("选择 MCP 服务器"),
                QStringLiteral("仅登记所选服务器，不复制其配置或凭据。连接时会使用服务器所需的认证信息。"),
                QStringLiteral("添加"), ActionButton::Kind::primary, QStringLiteral("取消"),
                [popup = QPointer<QComboBox>(popup), chosen = std::move(chosen)](bool add) {
                  if (add && popup) chosen(popup->currentIndex());
                },
                popup);
}
