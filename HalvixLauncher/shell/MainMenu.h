#pragma once
// The application's main menu, "Halvix" with "退出 Halvix". This desktop has no menu bar and often no tray:
// the menu opens from the title strip's title, its quit key (Ctrl+Q) works whenever any launcher window has
// the keyboard, and while no tray shows the status item, the status item's uninstall item joins this menu
// so that it stays reachable from the window.
#include "kit/ApplicationKeys.h"

#include <QKeySequence>
#include <QMenu>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

struct MainMenuActions {
  std::function<void()> quit;
  // None where the build has no uninstall (the sandbox client).
  std::function<void()> uninstallConnection;
};

class MainMenu : public QObject {
  Q_OBJECT

 public:
  // Command-Q of the platform's menu is Ctrl+Q here.
  static QKeySequence quitKey() { return QKeySequence(Qt::CTRL | Qt::Key_Q); }

  explicit MainMenu(MainMenuActions actions, QObject* parent = nullptr);

  // Opens the menu below `anchor`, centred on it. `withStatusItems`: no tray shows the status item, so its
  // uninstall item belongs here too.
  QMenu* popUp(QWidget* anchor, bool withStatusItems);
  // The menu while it is open.
  QMenu* menu() const { return shown; }

 private:
  MainMenuActions actions;
  ApplicationKeys keys;
  QPointer<QMenu> shown;
};

// How a shortcut reads on this desktop: "Ctrl+Q", "Ctrl+[".
QString shortcutText(const QKeySequence& key);
