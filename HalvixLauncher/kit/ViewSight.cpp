#include "kit/ViewSight.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

ViewSight::ViewSight(QWidget* sightView, QObject* owner)
    : QObject(owner ? owner : sightView)
    , view(sightView)
{
    view->installEventFilter(this);
    watchWindow();
    seen = lookNow();
}

bool ViewSight::someOfItShows(const QWidget& view)
{
    QRect visible = view.rect();
    for (const QWidget* v = &view; v->parentWidget() && !v->isWindow(); v = v->parentWidget()) {
        visible.translate(v->pos());
        visible &= v->parentWidget()->rect();
    }
    return !visible.isEmpty();
}

bool ViewSight::lookNow() const
{
    if (!view->isVisible())
        return false;
    const QWidget* top = view->window();
    if (!top->isVisible() || top->isMinimized())
        return false;
    const QWindow* handle = top->windowHandle();
    return handle && handle->isExposed();
}

void ViewSight::watchWindow()
{
    QWidget* top = view->window();
    if (top != watchedTop) {
        if (watchedTop && watchedTop != view)
            watchedTop->removeEventFilter(this);
        watchedTop = top;
        if (top != view)
            top->installEventFilter(this);
    }
    QWindow* handle = top->windowHandle();
    if (handle != watchedHandle) {
        if (watchedHandle)
            watchedHandle->removeEventFilter(this);
        watchedHandle = handle;
        if (handle)
            handle->installEventFilter(this);
    }
}

void ViewSight::update()
{
    const bool now = lookNow();
    if (now == seen)
        return;
    seen = now;
    if (onChanged)
        onChanged(now);
}

bool ViewSight::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::ParentChange:
    case QEvent::WinIdChange:
        // The native window exists once the window is shown, and a new parent may bring another window.
        watchWindow();
        update();
        break;
    case QEvent::Hide:
    case QEvent::WindowStateChange:
    case QEvent::Expose:
        update();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
