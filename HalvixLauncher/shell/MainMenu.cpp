#include "shell/MainMenu.h"

#include "kit/core/KitTexts.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

MainMenu::MainMenu(MainMenuActions menuActions, QObject* parent) : QObject(parent), actions(std::move(menuActions)) {
  keys.add(quitKey(), [this] {
    if (actions.quit) actions.quit();
  });
}

QMenu* MainMenu::popUp(QWidget* anchor, bool withStatusItems) {
  // An earlier menu goes the way a closed menu goes (it deletes itself once closed), never from under Qt's
  // pop-up handling.
  if (shown) shown->close();
  auto* menu = new QMenu(anchor);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // A press on the title while the menu is open only closes it, as a menu bar's title does.
  menu->setNoReplayFor(anchor);
  menu->setAccessibleName(QStringLiteral("Halvix"));
  if (withStatusItems && actions.uninstallConnection) {
    connect(menu->addAction(QString::fromUtf8(KitText::uninstallConnection)), &QAction::triggered, this, [this] {
      if (actions.uninstallConnection) actions.uninstallConnection();
    });
    menu->addSeparator();
  }
  // The key is only shown here (after a tab, where menus show shortcuts); ApplicationKeys answers it.
  QAction* quit = menu->addAction(QString::fromUtf8(KitText::quitHalvix) + u'\t' + shortcutText(quitKey()));
  connect(quit, &QAction::triggered, this, [this] {
    if (actions.quit) actions.quit();
  });
  shown = menu;
  // Polished first, so that the size the style gives it is the one it will show at.
  menu->ensurePolished();
  const QSize size = menu->sizeHint();
  menu->popup(anchor->mapToGlobal(QPoint((anchor->width() - size.width()) / 2, anchor->height() + 2)));
  return menu;
}

QString shortcutText(const QKeySequence& key) { return key.toString(QKeySequence::PortableText); }
