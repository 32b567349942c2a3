#include "kit/ViewSight.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>
#include <vector>

// The covers of the application, and every sight to tell when one is shown or hidden.
class SightCovers : public QObject {
public:
    static SightCovers& shared()
    {
        static SightCovers covers;
        return covers;
    }

    void add(QWidget* cover, QWidget* covered)
    {
        covers.emplace_back(cover, covered);
        cover->installEventFilter(this);
        updateAll();
    }
    void watch(ViewSight* sight) { sights.push_back(sight); }
    void forget(ViewSight* sight) { sights.erase(std::remove(sights.begin(), sights.end(), sight), sights.end()); }

    bool hides(const QWidget& view) const
    {
        return std::any_of(covers.begin(), covers.end(), [&](const auto& pair) {
            const auto& [cover, covered] = pair;
            return cover && covered && cover->isVisible() && covered->isAncestorOf(&view) && cover != &view &&
                   !cover->isAncestorOf(&view);
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            updateAll();
        return QObject::eventFilter(watched, event);
    }

private:
    void updateAll()
    {
        // A sight's word may make or delete views, and so sights: work on the ones there were, still here.
        const std::vector<ViewSight*> now = sights;
        for (ViewSight* sight : now) {
            if (std::find(sights.begin(), sights.end(), sight) != sights.end())
                sight->update();
        }
    }

    std::vector<std::pair<QPointer<QWidget>, QPointer<QWidget>>> covers;
    std::vector<ViewSight*> sights;
};

ViewSight::ViewSight(QWidget* sightView, QObject* owner, OwnerLife life)
    : QObject(owner)
    , view(sightView)
    , ownerLife(life)
{
    view->installEventFilter(this);
    watchWindow();
    SightCovers::shared().watch(this);
    seen = lookNow();
}

ViewSight::~ViewSight()
{
    SightCovers::shared().forget(this);
}

void ViewSight::addCover(QWidget* cover, QWidget* covered)
{
    SightCovers::shared().add(cover, covered);
}

bool ViewSight::underCover(const QWidget& view)
{
    return SightCovers::shared().hides(view);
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
    return handle && handle->isExposed() && !SightCovers::shared().hides(*view);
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
    if (onChanged && ownerLife.ownerWhole() && !windowGoing())
        onChanged(now);
}

bool ViewSight::windowGoing() const
{
    // ~QWidget takes a window out of its focus chain before it closes and hides it, and Qt crashes on a widget
    // made in it from then on (the new child walks that chain): such a window tells its views nothing more.
    return view->window()->nextInFocusChain() == nullptr;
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
