#include "kit/StatusItem.h"

#include <QMenu>
#include <QSystemTrayIcon>

#include "kit/KitColor.h"
#include "kit/Symbols.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/KitTexts.h"
#include "kit/core/SystemColors.h"

QSystemTrayIcon* makeStatusItem(QObject* owner, StatusItemActions actions)
{
    auto* item = new QSystemTrayIcon(owner);
    QIcon icon;
    for (double side : {16.0, 22.0, 32.0})
        icon.addPixmap(symbolPixmap(QStringLiteral("paperplane.circle"), side, KitWeight::regular,
                                    resolved(FlightTheme::withAlpha(SystemColors::label, 1)), 1));
    item->setIcon(icon);
    item->setToolTip(QString::fromUtf8(KitText::statusItemName));

    // The menu lives with the item; its actions carry no shortcuts.
    auto* menu = new QMenu;
    QObject::connect(item, &QObject::destroyed, menu, &QObject::deleteLater);
    menu->setAccessibleName(QString::fromUtf8(KitText::statusItemName));
    auto add = [menu](const char* text, std::function<void()> action) {
        QAction* entry = menu->addAction(QString::fromUtf8(text));
        QObject::connect(entry, &QAction::triggered, menu, [action = std::move(action)] {
            if (action)
                action();
        });
    };
    add(KitText::openHalvix, std::move(actions.showMainWindow));
    add(KitText::uninstallConnection, std::move(actions.uninstallConnection));
    menu->addSeparator();
    add(KitText::quitHalvix, std::move(actions.quit));
    item->setContextMenu(menu);
    return item;
}
