#include "kit/KitDrag.h"

#include <QApplication>
#include <QBitmap>
#include <QDrag>
#include <QMimeData>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <QWindow>

namespace {

// Kept on the top-level window itself, so they go with it.
constexpr const char* runningDrags = "kitRunningDrags";
constexpr const char* deleteWhenDragsEnd = "kitDeleteWhenDragsEnd";

int dragsOf(const QWidget* window) { return window->property(runningDrags).toInt(); }

// Without a compositing manager the X server cannot blend the window that carries the drag image: Qt paints the
// image over its palette's base colour and only some Qt versions cut the window to the image's shape, so the
// image showed on a white square. While a drag runs, the window that shows it is cut to the image's visible
// pixels (at least half opaque) as it appears; with a compositor the cut changes nothing.
class DragImageShape : public QObject {
public:
    explicit DragImageShape(const QPixmap& pixmap)
        : shape(QBitmap::fromImage(pixmap.toImage().createAlphaMask()))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->inherits("QShapedPixmapWindow"))
            static_cast<QWindow*>(watched)->setMask(shape);
        return false;
    }

private:
    QRegion shape;
};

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
    Qt::DropAction action = Qt::IgnoreAction;
    {
        const DragImageShape shaped(pixmap);
        action = drag->exec(Qt::CopyAction, Qt::CopyAction);
    }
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
