#include "kit/MenuHighlight.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QMenu>

namespace {

bool choosable(const QAction* action)
{
    return action->isVisible() && action->isEnabled() && !action->isSeparator();
}

// A drop-down's list, shown in a pop-up of the drop-down's own: the drop-down highlights its chosen row as it opens,
// which is right for keys; a click leaves no row highlighted.
void placeList(QWidget* popup, bool byKeys)
{
    auto* dropDown = qobject_cast<QComboBox*>(popup->parentWidget());
    auto* list = dropDown ? popup->findChild<QAbstractItemView*>() : nullptr;
    if (!byKeys && list && list->selectionModel())
        list->selectionModel()->clear();
}

// The item a menu opened by keys highlights: its one checked item when its checkable items are a choice, else its
// first enabled item; null when it has none.
QAction* itemForKeys(const QMenu& menu)
{
    const QList<QAction*> items = menu.actions();
    QAction* checked = nullptr;
    int checkable = 0;
    int checkedCount = 0;
    for (QAction* action : items) {
        if (!action->isVisible() || action->isSeparator() || !action->isCheckable())
            continue;
        ++checkable;
        if (action->isChecked()) {
            ++checkedCount;
            checked = action;
        }
    }
    // Several check boxes side by side are no choice: the first item then, as in any menu.
    if (checkable >= 2 && checkedCount == 1 && choosable(checked))
        return checked;
    for (QAction* action : items) {
        if (choosable(action))
            return action;
    }
    return nullptr;
}

} // namespace

namespace MenuHighlight {

void placeOnOpen(QWidget* popup, bool byKeys)
{
    if (auto* menu = qobject_cast<QMenu*>(popup)) {
        // A click leaves the menu as Qt opens it: nothing highlighted.
        if (byKeys && !menu->activeAction())
            menu->setActiveAction(itemForKeys(*menu));
        return;
    }
    placeList(popup, byKeys);
}

} // namespace MenuHighlight
