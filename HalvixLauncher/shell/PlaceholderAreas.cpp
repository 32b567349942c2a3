#include "shell/PlaceholderAreas.h"

#include "kit/KitFont.h"
#include "kit/KitLabel.h"
#include "kit/PermissionRow.h"
#include "kit/core/FlightTheme.h"
#include "shell/SettingsPage.h"

#include <QCoreApplication>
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
