#include "kit/RevealInScroll.h"

#include <QScrollArea>

#include "kit/KitFocusRing.h"
#include "kit/ReadingOrder.h"

void revealInScroll(QWidget* content, const QRect& area)
{
    QWidget* viewport = content->parentWidget();
    auto* scroll = viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
    if (!scroll || scroll->widget() != content)
        return;
    const QPoint centre = area.center();
    scroll->ensureVisible(centre.x(), centre.y(), area.width() / 2 + 1, area.height() / 2 + 1);
}

void revealKeepingKeyboard(QScrollArea* scroll, QWidget* view, int yMargin)
{
    scroll->ensureWidgetVisible(view, 0, yMargin);
    // The window's own focus widget: the line may tell the outcome of a question window still closing.
    QWidget* focus = scroll->window()->focusWidget();
    if (focus && KitFocusRing::keyboardInUse() && scroll->widget() && scroll->widget()->isAncestorOf(focus))
        ReadingOrder::bringIntoSight(focus);
}
