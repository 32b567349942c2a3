#include "kit/KeyboardKeeper.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "kit/KitFocusRing.h"
#include "kit/ReadingOrder.h"

KeyboardKeeper::KeyboardKeeper(QWidget* keptWindow, std::function<QList<QWidget*>()> tabRegions, std::function<QWidget*()> homeView)
    : QObject(keptWindow)
    , window(keptWindow)
    , regions(std::move(tabRegions))
    , home(std::move(homeView))
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (movingFocus)
            return;
        // The keyboard went to something else of this window: no longer kept for a disabled control.
        if (now && now->window() == window && now != parking)
            forgetKept();
        if (now && now->window() == window)
            watchFocus(now);
        // Qt clears the focus, handing it to nobody, when the control that has it is deleted or disabled with its
        // container; the window then decides once the change is done.
        if (!now && old && old != window && window->isAncestorOf(old) && window->isActiveWindow())
            QMetaObject::invokeMethod(this, [this, lost = QPointer<QWidget>(old)] { focusLost(lost); }, Qt::QueuedConnection);
    });
}

KeyboardKeeper::~KeyboardKeeper() = default;

KeyboardKeeper* KeyboardKeeper::of(const QWidget* window)
{
    return window ? window->findChild<KeyboardKeeper*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

bool KeyboardKeeper::focusNextPrevChild(bool next)
{
    // The window's own focus widget: while a popup is up, the application's is the popup's, and Qt still asks here
    // when the window's control is disabled meanwhile.
    QWidget* focus = window->focusWidget();
    if (focus && focus != window && !focus->isVisible()) {
        handOnFrom(focus);
        return true;
    }
    if (focus && focus != window && !focus->isEnabled()) {
        keepFor(focus);
        return true;
    }
    // Tab or Shift+Tab. A key can arrive before the window is active (no window manager hands it over at once): Tab
    // goes on from the control the window keeps for the keyboard, or from the one kept while disabled.
    QWidget* from = QApplication::focusWidget();
    if (!from || from->window() != window)
        from = focus;
    if (parked() && from == parking)
        from = kept;
    return ReadingOrder::step(regions(), from, next);
}

QWidget* KeyboardKeeper::holder() const
{
    return parked() ? kept.data() : window->focusWidget();
}

void KeyboardKeeper::giveTo(QWidget* control)
{
    if (!control || !window->isAncestorOf(control))
        return;
    if (!control->isVisible()) {
        handOnFrom(control);
    } else if (!control->isEnabled()) {
        keepFor(control);
    } else {
        control->setFocus(Qt::OtherFocusReason);
        if (KitFocusRing::keyboardInUse())
            ReadingOrder::bringIntoSight(control);
    }
}

void KeyboardKeeper::giveToHome()
{
    if (QWidget* container = home())
        container->setFocus(Qt::OtherFocusReason);
}

bool KeyboardKeeper::eventFilter(QObject* object, QEvent* event)
{
    // A view about to be deleted (deleteLater) with the control that has the keyboard: hand it on first.
    if (event->type() == QEvent::DeferredDelete && object->isWidgetType()) {
        auto* going = static_cast<QWidget*>(object);
        QWidget* focus = window->focusWidget();
        if (focus && focus != window && (focus == going || going->isAncestorOf(focus)))
            handOnFrom(focus, going);
        return false;
    }
    if (object != kept || !parked())
        return false;
    if (event->type() == QEvent::EnabledChange && kept->isEnabled() && kept->isVisible()) {
        // Enabled again while the keyboard waited for it: it has the keyboard, and its ring, back.
        QWidget* control = kept;
        forgetKept();
        control->setFocus(Qt::OtherFocusReason);
        if (KitFocusRing::keyboardInUse())
            ReadingOrder::bringIntoSight(control);
    } else if (event->type() == QEvent::Hide) {
        QWidget* control = kept;
        forgetKept();
        handOnFrom(control);
    }
    return false;
}

void KeyboardKeeper::keepFor(QWidget* control)
{
    forgetKept();
    // The region that holds the control takes Qt's focus for it (a container: no ring, and keys do nothing there).
    QWidget* place = nullptr;
    for (QWidget* region : regions()) {
        if (region && region->isVisible() && region->isEnabled() && region->isAncestorOf(control))
            place = region;
    }
    if (!place)
        place = home();
    if (!place || !place->isEnabled())
        place = window;
    kept = control;
    parking = place;
    control->installEventFilter(this);
    movingFocus = true;
    place->setFocus(Qt::OtherFocusReason);
    movingFocus = false;
}

void KeyboardKeeper::handOnFrom(QWidget* hidden, const QWidget* going)
{
    // The next valid stop: the control after it in its region, else the one before; a control of a region no
    // longer in sight (its page left) leaves the keyboard with the page in sight.
    if (QWidget* near = ReadingOrder::neighbour(regions(), hidden, going)) {
        near->setFocus(Qt::OtherFocusReason);
        if (KitFocusRing::keyboardInUse())
            ReadingOrder::bringIntoSight(near);
        return;
    }
    giveToHome();
}

void KeyboardKeeper::watchFocus(QWidget* focus)
{
    for (const QPointer<QWidget>& view : watched) {
        if (view && view != kept)
            view->removeEventFilter(this);
    }
    watched.clear();
    for (QWidget* view = focus; view && view != window; view = view->parentWidget()) {
        view->installEventFilter(this);
        watched.emplace_back(view);
    }
}

void KeyboardKeeper::forgetKept()
{
    if (kept)
        kept->removeEventFilter(this);
    kept = nullptr;
    parking = nullptr;
}

bool KeyboardKeeper::parked() const
{
    return kept && parking && window->focusWidget() == parking;
}

void KeyboardKeeper::focusLost(QPointer<QWidget> old)
{
    if (!window->isActiveWindow() || QApplication::focusWidget())
        return;
    if (old && window->isAncestorOf(old) && old->isVisible() && !old->isEnabled())
        keepFor(old);
    else if (old && window->isAncestorOf(old) && !old->isVisible())
        handOnFrom(old);
    else
        giveToHome();
}
