#include "kit/KitDrag.h"

#include <QDrag>
#include <QMimeData>
#include <QPointer>
#include <QWidget>

namespace {

// Kept on the top-level window itself, so they go with it.
constexpr const char* runningDrags = "kitRunningDrags";
constexpr const char* deleteWhenDragsEnd = "kitDeleteWhenDragsEnd";

int dragsOf(const QWidget* window) { return window->property(runningDrags).toInt(); }

} // namespace

void runKitDrag(QWidget* source, QMimeData* data, const QPixmap& pixmap, QPoint hotSpot,
                const std::function<void(bool)>& ended)
{
    const QPointer<QWidget> alive(source);
    const QPointer<QWidget> window(source->window());
    window->setProperty(runningDrags, dragsOf(window) + 1);
    auto* drag = new QDrag(source);
    drag->setMimeData(data);
    drag->setPixmap(pixmap);
    drag->setHotSpot(hotSpot);
    const Qt::DropAction action = drag->exec(Qt::CopyAction, Qt::CopyAction);
    if (alive && ended)
        ended(action != Qt::IgnoreAction);
    if (!window)
        return;
    const int left = dragsOf(window) - 1;
    window->setProperty(runningDrags, left);
    // Deleted once control is back in the loop that delivered the drag's first move, after this handler.
    if (left == 0 && window->property(deleteWhenDragsEnd).toBool())
        window->deleteLater();
}

bool kitDragRunning(const QWidget* window) { return window && dragsOf(window->window()) > 0; }

void deleteOutsideDrags(QWidget* window, IdleDeletion whenIdle)
{
    if (!window)
        return;
    window->hide();
    if (kitDragRunning(window)) {
        window->setProperty(deleteWhenDragsEnd, true);
    } else if (whenIdle == IdleDeletion::now) {
        delete window;
    } else {
        window->deleteLater();
    }
}
