#include "shell/ShellSidebar.h"

#include "kit/Easing.h"
#include "kit/KitFont.h"
#include "kit/KitLabel.h"
#include "kit/SidebarNavigationButton.h"
#include "kit/ViewAlpha.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/Motion.h"
#include "shell/MainMenu.h"
#include "shell/core/ShellGeometry.h"

#include <QEasingCurve>
#include <QLayout>
#include <QSettings>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kCollapseMs = 220;
constexpr int kFadeMs = 140;
constexpr char kWidthKey[] = "sidebar.width";

int motionMs(int ms) { return flightMotionAllowed() ? ms : 0; }

}  // namespace

ShellSidebar::ShellSidebar(QSettings& defaults, const QString& versionText, Actions actions, QObject* parent)
    : QObject(parent), defaults(defaults), versionText(versionText), actions(std::move(actions)) {
  for (QVariantAnimation* animation : {&widthAnimation, &rotationAnimation, &indicatorAnimation})
    animation->setEasingCurve(easingCurve(FlightTheme::easing));
}

double ShellSidebar::expandedSidebarWidth() const {
  const QVariant stored = defaults.value(QLatin1String(kWidthKey));
  bool ok = false;
  const double value = stored.toDouble(&ok);
  return ShellGeometry::expandedSidebarWidth(ok ? std::optional<double>(value) : std::nullopt);
}

FlightSidebarView* ShellSidebar::makeSidebar(QWidget* tree) {
  auto* view = new FlightSidebarView;
  sidebarView = view;
  historyTree = tree;
  view->setWidthConstant(expandedSidebarWidth());

  struct Item {
    QPointer<SidebarNavigationButton>* field;
    const char* title;
    const char* symbol;
    std::function<void()> action;
    QKeySequence key;
  };
  const Item table[] = {
      {&deviceNavigation, "这台 Mac", "desktopcomputer", actions.openDevice, QKeySequence(Qt::CTRL | Qt::Key_BracketLeft)},
      {&skillNavigation, "Skills", "puzzlepiece.extension", actions.openSkills, {}},
      {&mcpNavigation, "MCP", "powerplug", actions.openMcp, {}},
      {&historyNavigation, "会话历史", "clock.arrow.circlepath", actions.openHistory, {}},
      {&settingsNavigation, "设置", "gearshape", actions.openShellSettings, QKeySequence(Qt::CTRL | Qt::Key_Comma)},
  };
  for (const Item& entry : table) {
    auto* item = new SidebarNavigationButton(QString::fromUtf8(entry.title), QString::fromLatin1(entry.symbol));
    *entry.field = item;
    connect(item, &QAbstractButton::clicked, this, [action = entry.action] { action(); });
    if (!entry.key.isEmpty()) {
      // Command is Ctrl here, and the item shows the key as this desktop names it; it works anywhere in the window.
      item->setShortcut(shortcutText(entry.key));
      auto* shortcut = new QShortcut(entry.key, view, [action = entry.action] { action(); });
      shortcut->setContext(Qt::WindowShortcut);
    }
  }

  auto* stack = new QWidget(view);
  auto* stackLayout = new QVBoxLayout(stack);
  stackLayout->setContentsMargins(0, 0, 0, 0);
  stackLayout->setSpacing(2);
  for (SidebarNavigationButton* item : {deviceNavigation.data(), skillNavigation.data(), mcpNavigation.data(),
                                        historyNavigation.data()})
    stackLayout->addWidget(item);

  auto* separator = new ShellBox(FlightTheme::border, 0, view);
  auto* bottom = new QWidget(view);
  settingsNavigation->setParent(bottom);
  sidebarStatusDot = new ShellBox(FlightTheme::text3, 3.5, bottom);
  sidebarVersion = new KitLabel(versionText, bottom);
  sidebarVersion->setFont(FlightTheme::mono(10, KitWeight::regular));
  sidebarVersion->setTextColor(FlightTheme::text3);
  sidebarCollapseButton = new SidebarCollapseButton(bottom);
  connect(sidebarCollapseButton, &QAbstractButton::clicked, this, [this] { actions.toggleSidebar(); });
  auto* collapseShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_B), view, [this] { actions.toggleSidebar(); });
  collapseShortcut->setContext(Qt::WindowShortcut);
  if (historyTree) historyTree->setParent(view);

  sidebarIndicator = new SidebarIndicator(view);
  // Nothing to see until it is placed beside the current item (a child's default frame would show a block).
  sidebarIndicator->setGeometry(QRect());
  sidebarResizeHandle = new FlightSidebarResizeHandle(view);
  sidebarResizeHandle->onResize = [self = QPointer<ShellSidebar>(this)](double width) {
    if (self) self->resizeTo(width);
  };
  for (SidebarNavigationButton* item : items()) {
    item->selectionChanged = [self = QPointer<ShellSidebar>(this), item = QPointer<SidebarNavigationButton>(item)] {
      if (self && item) self->moveSidebarIndicator(item);
    };
  }
  view->setParts({stack, historyTree, separator, bottom, settingsNavigation, sidebarStatusDot, sidebarVersion,
                  sidebarCollapseButton, sidebarResizeHandle});
  // Laid out again (a taller window, a wider sidebar), the bar stays on the current item.
  view->laidOut = [self = QPointer<ShellSidebar>(this)] {
    if (self && self->indicatorAnimation.state() != QAbstractAnimation::Running) {
      if (SidebarNavigationButton* current = self->currentItem()) self->moveSidebarIndicator(current, false);
    }
  };
  deviceNavigation->setCurrent(true);
  return view;
}

QList<SidebarNavigationButton*> ShellSidebar::items() const {
  QList<SidebarNavigationButton*> list;
  for (const auto& item : {deviceNavigation, skillNavigation, mcpNavigation, historyNavigation, settingsNavigation}) {
    if (item) list << item.data();
  }
  return list;
}

SidebarNavigationButton* ShellSidebar::currentItem() const {
  for (SidebarNavigationButton* item : items()) {
    if (item->isCurrent()) return item;
  }
  return nullptr;
}

void ShellSidebar::resizeTo(double width) {
  const auto clamped = ShellGeometry::draggedSidebarWidth(width, sidebarCollapsed);
  if (!clamped || !sidebarView) return;
  defaults.setValue(QLatin1String(kWidthKey), *clamped);
  widthAnimation.stop();
  sidebarView->setWidthConstant(*clamped);
}

void ShellSidebar::setWidthAnimated(double width) {
  widthAnimation.stop();
  const int duration = motionMs(kCollapseMs);
  if (duration == 0) {
    sidebarView->setWidthConstant(width);
    return;
  }
  widthAnimation.setDuration(duration);
  widthAnimation.setStartValue(sidebarView->widthConstant());
  widthAnimation.setEndValue(width);
  widthAnimation.disconnect(this);
  connect(&widthAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    if (sidebarView) sidebarView->setWidthConstant(std::round(value.toDouble()));
  });
  widthAnimation.start();
}

void ShellSidebar::applySidebarCollapsed(bool collapsed) {
  if (!sidebarView) return;
  if (collapsed == sidebarCollapsed && sidebarView->widthConstant() != 0) return;
  sidebarCollapsed = collapsed;
  if (sidebarResizeHandle) sidebarResizeHandle->setVisible(!collapsed);
  sidebarView->collapsed = collapsed;
  sidebarView->updateAccount();
  for (SidebarNavigationButton* item : items()) item->setCollapsed(collapsed);

  setWidthAnimated(collapsed ? ShellGeometry::kCollapsedSidebarWidth : expandedSidebarWidth());
  if (!collapsed && historyTree) historyTree->show();

  const double fadeTo = collapsed ? 0 : 1;
  const int fadeMs = motionMs(kFadeMs);
  fadeAnimation.stop();
  fadeAnimation.disconnect(this);
  if (fadeMs == 0) {
    for (QWidget* view : {historyTree.data(), static_cast<QWidget*>(sidebarVersion.data())})
      if (view) setViewAlpha(view, fadeTo);
  } else {
    fadeAnimation.setDuration(fadeMs);
    fadeAnimation.setStartValue(sidebarVersion ? viewAlpha(sidebarVersion) : 1 - fadeTo);
    fadeAnimation.setEndValue(fadeTo);
    connect(&fadeAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
      for (QWidget* view : {historyTree.data(), static_cast<QWidget*>(sidebarVersion.data())})
        if (view) setViewAlpha(view, value.toDouble());
    });
    fadeAnimation.start();
  }
  if (collapsed) {
    QTimer::singleShot(fadeMs, this, [this] {
      if (sidebarCollapsed && historyTree) historyTree->hide();
    });
  }

  // The collapse button turns half a turn.
  const double rotationTo = collapsed ? M_PI : 0;
  rotationAnimation.stop();
  rotationAnimation.disconnect(this);
  if (sidebarCollapseButton) {
    const int ms = motionMs(kCollapseMs);
    if (ms == 0) {
      sidebarCollapseButton->rotation = rotationTo;
      sidebarCollapseButton->update();
    } else {
      rotationAnimation.setDuration(ms);
      rotationAnimation.setStartValue(collapsed ? 0.0 : M_PI);
      rotationAnimation.setEndValue(rotationTo);
      connect(&rotationAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (!sidebarCollapseButton) return;
        sidebarCollapseButton->rotation = value.toDouble();
        sidebarCollapseButton->update();
      });
      rotationAnimation.start();
    }
  }
}

void ShellSidebar::moveSidebarIndicator(SidebarNavigationButton* item, bool animated) {
  if (!sidebarView || !sidebarIndicator || !item) return;
  // The item's place as its stack lays it out now, also before the window was first shown.
  for (QWidget* holder = item->parentWidget(); holder && holder != sidebarView; holder = holder->parentWidget()) {
    if (QLayout* layout = holder->layout()) layout->activate();
  }
  const double midY = item->mapTo(sidebarView, QPointF(0, item->height() / 2.0)).y();
  const QRect target = ShellGeometry::indicatorFrame(midY).toRect();
  indicatorAnimation.stop();
  indicatorAnimation.disconnect(this);
  const int ms = animated ? motionMs(kCollapseMs) : 0;
  sidebarIndicator->raise();
  if (ms == 0 || sidebarIndicator->geometry().isEmpty()) {
    sidebarIndicator->setGeometry(target);
    return;
  }
  indicatorAnimation.setDuration(ms);
  indicatorAnimation.setStartValue(QRectF(sidebarIndicator->geometry()));
  indicatorAnimation.setEndValue(QRectF(target));
  connect(&indicatorAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    if (sidebarIndicator) sidebarIndicator->setGeometry(value.toRectF().toRect());
  });
  indicatorAnimation.start();
}
