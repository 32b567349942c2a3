#include "kit/RevealInScroll.h"

#include <QScrollArea>

void revealInScroll(QWidget* content, const QRect& area)
{
    QWidget* viewport = content->parentWidget();
    auto* scroll = viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
    if (!scroll || scroll->widget() != content)
        return;
    const QPoint centre = area.center();
    scroll->ensureVisible(centre.x(), centre.y(), area.width() / 2 + 1, area.height() / 2 + 1);
}
