#include "settings/ToolPrivacyController.h"

#include "kit/DeferredPage.h"

#include "kit/CompactSwitch.h"
#include "kit/FlippedView.h"
#include "kit/Headings.h"
#include "kit/KitFont.h"
#include "kit/KitLabel.h"
#include "kit/LinkButton.h"
#include "kit/OverlayScroller.h"
#include "kit/PermissionToggleRow.h"
#include "kit/SettingsGroup.h"
#include "kit/StatusLine.h"
#include "kit/WrappingLabel.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/Palette.h"
#include "kit/core/SystemColors.h"
#include "shell/LauncherAreas.h"
#include "shell/SettingsPage.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A page text; a status line (`Label` StatusLine, its reserved lines in `room`) holds its room whatever it says.
template <typename Label = WrappingLabel, typename... Room>
Label* pageText(const QString& text, KitWeight weight, const DynColor& colour, Room... room) {
  auto* label = new Label(text, room...);
  label->setFont(kitFont(12, weight));
  label->setTextColor(colour);
  return label;
}

}  // namespace

ToolPrivacyController::ToolPrivacyController(LauncherHost& host, CheckScheduler& scheduler)
    : host(host), flow(scheduler, [this, &host] {
        ToolPrivacyFlowView view;
        view.run = [&host](const QStringList& arguments, auto completion) { host.runCLI(arguments, std::move(completion)); };
        view.updating = [&host] { return host.isOperating(); };
        view.sheetAttached = [&host] { return host.sheetAttached(); };
        view.show = [this] { showToolPrivacy(); };
        view.feedback = [this](const std::optional<QString>& text, bool warning) { showToolPrivacyFeedback(text, warning); };
        view.updatePermissionHint = [&host] { host.machineSettings().updatePermissionHint(); };
        view.refreshBackgroundState = [&host] { host.lifecycle().refreshBackgroundState(); };
        view.takeLoadState = [&host](const PrivacyLoadState& load) {
          host.lifecycle().takeToolPrivacyLoadState(load.active, load.activeCategories);
        };
        return view;
      }()) {}

ToolPrivacyInputs ToolPrivacyController::inputs() const {
  ToolPrivacyInputs in;
  in.enabled = flow.toolPrivacyEnabled;
  in.categories = flow.toolPrivacyCategories;
  in.checking = flow.checkingToolPrivacy;
  in.checkTimedOut = flow.toolPrivacyCheckTimedOut;
  in.saving = flow.savingToolPrivacy;
  in.updating = host.isOperating();
  if (const BackgroundCapabilities* load = host.lifecycle().backgroundCapabilities()) {
    in.load = {load->toolPrivacySupported, load->toolPrivacyActive, load->toolPrivacyActiveCategories};
  }
  const LifecycleArea::BackgroundCheck background = host.lifecycle().backgroundCheck();
  in.backgroundState = background.state;
  in.backgroundOperationPending = background.operationPending;
  in.checkingBackground = background.checking;
  return in;
}

void ToolPrivacyController::showToolPrivacy() {
  const SettingsPageControls* controls = host.settingsPage();
  if (!controls || !controls->toolPrivacyButton) return;
  const ToolPrivacyLook look = toolPrivacyLook(inputs());
  PermissionRow* details = controls->toolPrivacyButton->details();
  details->setStatus(look.status, look.confirmed);
  details->setAccessibleName(look.accessibilityLabel);
  details->setToolTip(QStringLiteral("查看脱敏说明与凭据类型设置"));
  CompactSwitch* master = controls->toolPrivacyButton->toggle();
  master->setChecked(look.switchOn);
  master->setEnabled(look.switchEnabled);
  master->setToolTip(QStringLiteral("开启或关闭工具结果脱敏"));
  if (privacyDetailStatus) privacyDetailStatus->setText(QStringLiteral("当前状态：") + look.status);
  for (auto entry = look.categorySwitches.begin(); entry != look.categorySwitches.end(); ++entry) {
    CompactSwitch* toggle = privacyCategorySwitches.value(entry.key());
    if (!toggle) continue;
    toggle->setChecked(entry.value().on);
    toggle->setEnabled(entry.value().enabled);
  }
}

void ToolPrivacyController::showToolPrivacyFeedback(const std::optional<QString>& text, bool warning) {
  if (text) {
    feedback = Feedback{*text, warning};
  } else {
    feedback.reset();
  }
  const SettingsPageControls* controls = host.settingsPage();
  for (WrappingLabel* label : {controls ? controls->toolPrivacyFeedback.data() : nullptr, privacyDetailFeedback.data()}) {
    if (!label) continue;
    label->setText(text.value_or(QString()));
    label->setTextColor(warning ? Palette::amber : SystemColors::secondaryLabel);
  }
}

void ToolPrivacyController::toggleToolPrivacy() {
  const SettingsPageControls* controls = host.settingsPage();
  if (!controls || !controls->toolPrivacyButton) return;
  flow.requestPrivacyChange({std::nullopt, controls->toolPrivacyButton->toggle()->isChecked()});
}

void ToolPrivacyController::togglePrivacyCategory(int tag, bool on) {
  if (tag < 0 || tag >= privacyCategorySpecs().size()) return;
  flow.requestPrivacyChange({privacyCategorySpecs()[tag].key, on});
}

void ToolPrivacyController::openToolPrivacyDetails() {
  if (host.sheetAttached() || !page) return;
  host.showToolPrivacyPage();
  showToolPrivacy();
  flow.refreshToolPrivacy();
}

QWidget* ToolPrivacyController::makeToolPrivacyPage(QWidget* parent) {
  // Made when it is first shown (or once the launcher's window is up), then brought up to date.
  auto* root = new DeferredPage([this](QWidget& container) { buildToolPrivacyPage(container); }, parent);
  root->onBuilt = [this] {
    showToolPrivacy();
    if (feedback) {
      const Feedback shown = *feedback;
      showToolPrivacyFeedback(shown.text, shown.warning);
    }
  };
  page = root;
  return root;
}

void ToolPrivacyController::ensurePage() const {
  DeferredPage::ensureBuilt(page);
}

void ToolPrivacyController::buildToolPrivacyPage(QWidget& root) {
  auto* rootLayout = new QVBoxLayout(&root);
  rootLayout->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  useOverlayScroller(scroll);
  scroll->setAutoFillBackground(false);
  scroll->viewport()->setAutoFillBackground(false);
  rootLayout->addWidget(scroll);
  auto* document = new FlippedView;
  auto* stack = new QVBoxLayout(document);
  stack->setContentsMargins(20, 20, 20, 24);
  stack->setSpacing(12);

  auto* title = new KitLabel(QStringLiteral("工具结果脱敏"));
  title->setFont(kitFont(16, KitWeight::semibold));
  title->setTextColor(FlightTheme::text1);
  const QString titleHelp = QStringLiteral("在本机识别凭据并替换为占位符；同一账户和会话后续使用时可还原。");
  title->setToolTip(titleHelp);
  title->setAccessibleDescription(titleHelp);
  auto* back = new LinkButton(QStringLiteral("‹ 返回设置"));
  connect(back, &QAbstractButton::clicked, this, [this] { host.openShellSettings(); });
  stack->addWidget(flightPageHeading(title, QStringLiteral("本机保护设置"), {back}));

  privacyDetailStatus = pageText<StatusLine>(QStringLiteral("正在检查本机设置…"), KitWeight::medium, SystemColors::label, 1);
  stack->addWidget(privacyDetailStatus);
  privacyDetailFeedback = pageText<StatusLine>(QString(), KitWeight::regular, SystemColors::secondaryLabel, 1);
  stack->addWidget(privacyDetailFeedback);
  stack->addWidget(groupHeader(QStringLiteral("01"), QStringLiteral("选择要保护的凭据")));

  QList<QWidget*> rows;
  for (int index = 0; index < privacyCategorySpecs().size(); ++index) {
    const PrivacyCategorySpec& spec = privacyCategorySpecs()[index];
    auto* row = new QWidget;
    row->setMinimumHeight(44);
    row->setToolTip(spec.detail);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(16, 8, 16, 8);
    line->setSpacing(12);
    auto* name = new KitLabel(spec.title);
    name->setFont(kitFont(13, KitWeight::medium));
    name->setTextColor(SystemColors::label);
    name->setToolTip(spec.detail);
    name->setAccessibleDescription(spec.detail);
    line->addWidget(name, 0, Qt::AlignVCenter);
    line->addStretch(1);
    auto* toggle = new CompactSwitch;
    toggle->setToolTip(spec.detail);
    toggle->setAccessibleName(spec.title + QStringLiteral("脱敏开关"));
    toggle->setAccessibleDescription(spec.detail);
    toggle->setEnabled(false);
    connect(toggle, &QAbstractButton::clicked, this,
            [this, index, toggle] { togglePrivacyCategory(index, toggle->isChecked()); });
    line->addWidget(toggle, 0, Qt::AlignVCenter);
    privacyCategorySwitches.insert(spec.key, toggle);
    rows << row;
  }
  stack->addWidget(new SettingsGroup(rows, 16));
  stack->addWidget(pageText(QStringLiteral("关闭某一类型后，该类型可能原样返回；不同类型的规则可能同时识别同一个值。总开关位于上一页。"),
                            KitWeight::regular, SystemColors::secondaryLabel));
  stack->addWidget(groupHeader(QStringLiteral("02"), QStringLiteral("保护范围")));
  stack->addWidget(pageText(
      QStringLiteral("适用于经过这台机器的工具结果和恢复回执。已识别的值在本机加密保存，同一会话可还原；关闭功能不会删除已有映射。"
                     "\n\n规则可能漏判或误判，不处理图片、音频及二进制内容；跨页内容和未被规则识别的敏感信息也可能未被替换。"
                     "历史内容不会追溯处理。"),
      KitWeight::regular, SystemColors::secondaryLabel));
  stack->addStretch(1);
  scroll->setWidget(document);
  // setWidget turns the fill on; the page sits on the window's own background.
  document->setAutoFillBackground(false);
}
