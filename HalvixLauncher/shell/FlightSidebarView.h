#pragma once
// The sidebar's views: the column itself with its account block, the collapse button, the selection
// indicator and the resize handle on its trailing edge. ShellSidebar builds and drives them.
#include "shell/ShellViews.h"

#include <QAbstractButton>
#include <QPointer>

#include <functional>
#include <optional>

class KitLabel;
class SymbolView;
class SidebarNavigationButton;

// The account button at the foot of the navigation: icon and one-line text.
class SidebarAccountButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit SidebarAccountButton(QWidget* parent = nullptr);
  SymbolView* icon;
  KitLabel* label;
  double iconLeading = 10;
  // Border (1 point, accent at 0.35) drawn when not zero.
  double borderWidth = 0;

  void layOutContent();

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override { layOutContent(); }
};

class FlightSidebarView : public ShellBackgroundView {
  Q_OBJECT

 public:
  explicit FlightSidebarView(QWidget* parent = nullptr);

  // Set by the launch: what the account button does while the machine is not known to be paired.
  std::function<void()> onRequestPairing;
  SidebarAccountButton* account;
  // None: not yet known.
  std::optional<bool> paired;
  std::optional<QString> accountLabel;
  bool collapsed = false;

  // Redraws the account button from `paired`, `accountLabel` and `collapsed`.
  void updateAccount();
  void requestPairing();

  // The width the window gives the sidebar (the width constraint's constant).
  double widthConstant() const { return constant; }
  void setWidthConstant(double width);

  // The parts the sidebar lays out; set once by ShellSidebar.
  struct Parts {
    QWidget* navigationStack = nullptr;
    QWidget* historyTree = nullptr;
    QWidget* separator = nullptr;
    QWidget* bottomArea = nullptr;
    QWidget* settingsItem = nullptr;
    QWidget* statusDot = nullptr;
    QWidget* version = nullptr;
    QWidget* collapseButton = nullptr;
    QWidget* resizeHandle = nullptr;
  };
  void setParts(const Parts& parts);
  const Parts& sidebarParts() const { return parts; }
  // Runs after every layout of the sidebar (the indicator follows the current item).
  std::function<void()> laidOut;

 signals:
  void widthConstantChanged();

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  void layOutParts();

  Parts parts;
  double constant = 220;
};

// The 2 × 20 accent bar beside the current item.
class SidebarIndicator : public QWidget {
  Q_OBJECT

 public:
  explicit SidebarIndicator(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent*) override;
};

// The collapse button: the "sidebar.left" symbol, turned by `rotation` radians.
class SidebarCollapseButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit SidebarCollapseButton(QWidget* parent = nullptr);
  double rotation = 0;
  QSize sizeHint() const override { return {24, 24}; }

 protected:
  void paintEvent(QPaintEvent*) override;
};

// The 5-point strip on the sidebar's trailing edge that resizes it; a double click restores the default.
class FlightSidebarResizeHandle : public QWidget {
  Q_OBJECT

 public:
  explicit FlightSidebarResizeHandle(QWidget* parent = nullptr);
  std::function<void(double width)> onResize;
  double startX = 0;
  double startWidth = 0;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};
