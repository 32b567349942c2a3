#include "shell/MainMenu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

std::unique_ptr<QMenuBar> buildMainMenu(std::function<void()> terminate) {
  auto menuBar = std::make_unique<QMenuBar>();
  QMenu* appMenu = menuBar->addMenu(QStringLiteral("Halvix"));
  QAction* quit = appMenu->addAction(QStringLiteral("退出 Halvix"));
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  quit->setShortcutContext(Qt::ApplicationShortcut);
  quit->setMenuRole(QAction::NoRole);
  QObject::connect(quit, &QAction::triggered, quit, [terminate = std::move(terminate)] { terminate(); });
  return menuBar;
}
