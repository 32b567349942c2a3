// The delegate's navigation: which page the page host shows and which sidebar item is current.
#include "kit/SidebarNavigationButton.h"
#include "shell/HalvixLauncher.h"
#include "shell/ShellSidebar.h"
#include "shell/ShellViews.h"
#include "shell/ShellWindow.h"

#include <QApplication>
#include <QScrollArea>

void HalvixLauncher::showPage(ShownPage page, SidebarNavigationButton* current) {
  if (!pageHostView || !shellSidebar) return;
  const bool onDevicePage = page == ShownPage::device || page == ShownPage::settings;
  if (onDevicePage) buildDevicePage();
  if (devicePageView) devicePageView->setVisible(onDevicePage);
  if (privacyPageView) privacyPageView->setVisible(page == ShownPage::privacy);
  if (machineLibrary) machineLibrary->view()->setVisible(page == ShownPage::library);
  if (plans) plans->view()->setVisible(page == ShownPage::plans);
  if (history) history->view()->setVisible(page == ShownPage::history);
  if (onDevicePage) {
    if (controls.shellSettingsScroll) controls.shellSettingsScroll->setVisible(page == ShownPage::settings);
    if (flightHomePage) flightHomePage->setVisible(page == ShownPage::device);
  }
  // The others first, so that only the new item moves the indicator.
  for (SidebarNavigationButton* item : shellSidebar->items()) {
    if (item != current) item->setCurrent(false);
  }
  if (current) current->setCurrent(true);
}

void HalvixLauncher::focusShownPage() {
  if (!mainShellWindow) return;
  QWidget* focused = QApplication::focusWidget();
  // Another window has the keyboard; or a control of the sidebar, which the user works from the keyboard (the
  // items, the outline), and keeps it.
  if (focused && !mainShellWindow->isAncestorOf(focused)) return;
  if (focused && shellSidebar && shellSidebar->sidebarView && shellSidebar->sidebarView->isAncestorOf(focused)) return;
  // A control of the page left behind gives the keyboard to the page now in sight.
  mainShellWindow->focusShownPage();
}

void HalvixLauncher::openDevice() {
  if (!shellSidebar) return;
  showPage(ShownPage::device, shellSidebar->deviceNavigation);
  if (history) {
    history->setHistoryVisible(false);
    history->selectCurrentTree();
  }
  if (machineSettingsArea->chromeExtensionPrepared() == true) machineSettingsArea->refreshChromeExtensionStatus();
  focusShownPage();
}

void HalvixLauncher::openShellSettings() {
  openDevice();
  if (!shellSidebar) return;
  showPage(ShownPage::settings, shellSidebar->settingsNavigation);
}

void HalvixLauncher::showToolPrivacyPage() {
  if (!shellSidebar) return;
  showPage(ShownPage::privacy, shellSidebar->settingsNavigation);
  if (history) {
    history->setHistoryVisible(false);
    history->selectCurrentTree();
  }
  focusShownPage();
}

void HalvixLauncher::openHistory() {
  if (!shellSidebar || !history) return;
  showPage(ShownPage::history, shellSidebar->historyNavigation);
  history->setHistoryVisible(true);
  history->selectCurrentTree();
  focusShownPage();
  if (!history->sessionLoading() && !history->sessionsLoaded()) history->loadSessions(true);
}

void HalvixLauncher::openPlans() {
  if (!shellSidebar || !plans) return;
  showPage(ShownPage::plans, shellSidebar->historyNavigation);
  if (history) {
    history->setHistoryVisible(false);
    history->selectCurrentTree();
  }
  focusShownPage();
  if (!plans->loaded() && !plans->loading()) plans->loadPlans(true);
}

void HalvixLauncher::openSkills() { openMachineLibrary(QStringLiteral("skill")); }

void HalvixLauncher::openMcp() { openMachineLibrary(QStringLiteral("mcp")); }

void HalvixLauncher::openMachineLibrary(const QString& kind) {
  if (sheetAttached() || !shellSidebar || !machineLibrary) return;
  showPage(ShownPage::library,
           kind == QLatin1String("skill") ? shellSidebar->skillNavigation : shellSidebar->mcpNavigation);
  if (history) {
    history->setHistoryVisible(false);
    history->selectCurrentTree();
  }
  focusShownPage();
  machineLibrary->activate(kind);
}
