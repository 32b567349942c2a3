#include "shell/PlaceholderAreas.h"

#include "home/FlightHomeController.h"
#include "library/LocalHistoryController.h"
#include "library/LocalPlansController.h"
#include "library/MachineLibraryController.h"
#include "settings/MachineSettingsController.h"

#include "kit/ActionButton.h"
#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/KitLabel.h"
#include "kit/PermissionRow.h"
#include "kit/WrappingLabel.h"
#include "kit/core/FlightTheme.h"
#include "shell/LifecycleController.h"
#include "shell/SettingsPage.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(const QString& title, QWidget* parent)
    : QWidget(parent), titleField(new KitLabel(title, this)) {
  titleField->setFont(kitFont(16, KitWeight::semibold));
  titleField->setTextColor(FlightTheme::text1);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->addWidget(titleField);
  column->addStretch(1);
}

QString PlaceholderPage::title() const { return titleField->text(); }

void PlaceholderPage::setTitle(const QString& title) { titleField->setText(title); }

PlaceholderPairingCard::PlaceholderPairingCard(QWidget* parent)
    : QWidget(parent),
      code(new KitLabel(QStringLiteral("——— ———"))),
      countdown(new KitLabel(QString())),
      status(new WrappingLabel(QStringLiteral("正在检查设备配对状态…"))),
      open(new ActionButton(QStringLiteral("在浏览器中打开"), ActionButton::Kind::secondary)),
      copy(new ActionButton(QStringLiteral("复制配对码"), ActionButton::Kind::secondary)),
      retry(new ActionButton(QStringLiteral("重新获取"), ActionButton::Kind::secondary)),
      cancel(new ActionButton(QStringLiteral("取消"), ActionButton::Kind::secondary)),
      panel(new QWidget(this)) {
  auto* title = new KitLabel(QStringLiteral("配对这台 Mac"));
  title->setFont(kitFont(22, KitWeight::semibold));
  title->setTextColor(FlightTheme::text1);
  code->setFont(FlightTheme::mono(38, KitWeight::medium));
  code->setTextColor(FlightTheme::text1);
  countdown->setFont(FlightTheme::mono(12, KitWeight::regular));
  countdown->setTextColor(FlightTheme::text2);
  status->setFont(kitFont(12, KitWeight::regular));
  status->setTextColor(FlightTheme::text2);
  open->setEnabled(false);
  copy->setEnabled(false);
  auto* actions = new QHBoxLayout;
  actions->setSpacing(8);
  for (ActionButton* button : {cancel, retry, copy, open}) actions->addWidget(button);
  actions->addStretch(1);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(32, 28, 32, 28);
  column->setSpacing(12);
  column->addWidget(title);
  column->addWidget(code);
  column->addWidget(countdown);
  column->addWidget(status);
  column->addLayout(actions);
}

void PlaceholderPairingCard::resizeEvent(QResizeEvent*) {
  const QSize size = panel->sizeHint().expandedTo(QSize(440, 0)).boundedTo(this->size());
  panel->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

void PlaceholderPairingCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), resolved(this, FlightTheme::bg0));
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath card;
  card.addRoundedRect(QRectF(panel->geometry()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
  painter.fillPath(card, resolved(this, FlightTheme::bg1));
  painter.setPen(QPen(resolved(this, FlightTheme::border), 1));
  painter.drawPath(card);
}

QWidget* PlaceholderPairing::makePairingView(QWidget* parent) {
  pairingCard = new PlaceholderPairingCard(parent);
  pairingCard->hide();
  return pairingCard;
}

void PlaceholderPairing::showPairingPreview(const QString& code, const QString& countdown, const QString& status) {
  if (!pairingCard) return;
  pairingCard->code->setText(code);
  pairingCard->countdown->setText(countdown);
  pairingCard->status->setText(status);
  pairingCard->copy->setEnabled(true);
  pairingCard->open->setEnabled(true);
  pairingCard->retry->setEnabled(false);
  pairingCard->show();
}

QWidget* PlaceholderFlightHome::makeFlightHome(QWidget* parent) {
  return new PlaceholderPage(QStringLiteral("这台 Mac"), parent);
}

QWidget* PlaceholderMachineSettings::makeToolPrivacyPage(QWidget* parent) {
  return new PlaceholderPage(QStringLiteral("工具结果脱敏"), parent);
}

namespace {

void showChecking(const QList<PermissionRow*>& rows) {
  for (PermissionRow* row : rows) {
    if (row) row->setStatus(QStringLiteral("正在检查…"), false);
  }
}

}  // namespace

void PlaceholderMachineSettings::showPermissions(const std::optional<QJsonObject>&, bool) {
  if (const SettingsPageControls* page = host.settingsPage()) {
    showChecking({page->accessibilityButton, page->screenCaptureButton, page->documentsButton, page->desktopButton,
                  page->commandsButton});
  }
}

void PlaceholderMachineSettings::showXcodePermission() {
  if (const SettingsPageControls* page = host.settingsPage()) showChecking({page->xcodePermissionButton});
}

void PlaceholderMachineSettings::showMobileStatus() {
  if (const SettingsPageControls* page = host.settingsPage())
    showChecking({page->iosSimulatorButton, page->androidSimulatorButton});
}

void PlaceholderMachineSettings::showBrowserStatus() {
  if (const SettingsPageControls* page = host.settingsPage()) {
    showChecking({page->chromeConnectionButton,
                  page->edgeConnectionButton ? page->edgeConnectionButton->details() : nullptr});
  }
}

PlaceholderHistory::PlaceholderHistory()
    : page(new PlaceholderPage(QStringLiteral("会话历史"))), tree(new QWidget) {}
PlaceholderHistory::~PlaceholderHistory() {
  delete page;
  delete tree;
}

PlaceholderPlans::PlaceholderPlans() : page(new PlaceholderPage(QStringLiteral("任务计划"))) {}
PlaceholderPlans::~PlaceholderPlans() { delete page; }

PlaceholderMachineLibrary::PlaceholderMachineLibrary() : page(new PlaceholderPage(QStringLiteral("Skills"))) {}
PlaceholderMachineLibrary::~PlaceholderMachineLibrary() { delete page; }

void PlaceholderMachineLibrary::activate(const QString& kind) {
  if (page) page->setTitle(kind == QLatin1String("mcp") ? QStringLiteral("MCP") : QStringLiteral("Skills"));
}

void LifecycleArea::requestTermination() { QCoreApplication::quit(); }

LauncherAreaFactory LauncherAreaFactory::standard() {
  LauncherAreaFactory factory;
  factory.pairing = [](LauncherHost&) { return std::make_unique<PlaceholderPairing>(); };
  factory.flightHome = [](LauncherHost& host) { return std::make_unique<FlightHomeController>(host); };
  factory.machineSettings = [](LauncherHost& host) {
    return std::make_unique<MachineSettingsController>(host, PermissionControllerSeams::standard());
  };
  factory.lifecycle = [](LauncherHost& host) { return std::make_unique<LifecycleController>(host); };
  factory.history = [](RunClosure run, std::function<void()> onTreeSelection, std::function<void()> onProjectSelection) {
    return std::make_unique<LocalHistoryController>(std::move(run), std::move(onTreeSelection),
                                                    std::move(onProjectSelection));
  };
  factory.plans = [](RunClosure run, bool embedded) {
    return std::make_unique<LocalPlansController>(std::move(run), embedded);
  };
  factory.machineLibrary = [](RunClosure run) { return std::make_unique<MachineLibraryController>(std::move(run)); };
  return factory;
}
