#pragma once
// The sidebar of the main window: builds it (navigation items, history tree slot, account block, bottom area
// with the status dot, version and collapse button, resize handle, selection indicator) and switches it
// between expanded and collapsed.
#include "shell/FlightSidebarView.h"

#include <QObject>
#include <QPointer>
#include <QVariantAnimation>

#include <functional>
#include <optional>

class QSettings;
class KitLabel;
class ShellBox;
class SidebarNavigationButton;

class ShellSidebar : public QObject {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void()> openDevice, openSkills, openMcp, openHistory, openShellSettings, toggleSidebar;
  };
  ShellSidebar(QSettings& defaults, const QString& versionText, Actions actions, QObject* parent = nullptr);

  // `makeSidebar()`: the sidebar with `historyTree` between the navigation and the account block.
  FlightSidebarView* makeSidebar(QWidget* historyTree);

  void applySidebarCollapsed(bool collapsed);
  void moveSidebarIndicator(SidebarNavigationButton* item, bool animated = true);
  // The expanded width from the user defaults.
  double expandedSidebarWidth() const;

  QPointer<FlightSidebarView> sidebarView;
  QPointer<SidebarIndicator> sidebarIndicator;
  QPointer<ShellBox> sidebarStatusDot;
  QPointer<KitLabel> sidebarVersion;
  QPointer<SidebarCollapseButton> sidebarCollapseButton;
  QPointer<FlightSidebarResizeHandle> sidebarResizeHandle;
  bool sidebarCollapsed = false;
  std::optional<bool> sidebarManualCollapsed;
  QPointer<SidebarNavigationButton> deviceNavigation, skillNavigation, mcpNavigation, historyNavigation,
      settingsNavigation;

  QList<SidebarNavigationButton*> items() const;
  // The item shown as current, if any.
  SidebarNavigationButton* currentItem() const;

 private:
  void resizeTo(double width);
  void setWidthAnimated(double width);

  QSettings& defaults;
  QString versionText;
  Actions actions;
  QPointer<QWidget> historyTree;
  QVariantAnimation widthAnimation;
  QVariantAnimation fadeAnimation;
  QVariantAnimation rotationAnimation;
  QVariantAnimation indicatorAnimation;
};
