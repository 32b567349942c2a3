#include "kit/KitFocusRing.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>

#include <algorithm>

#include "kit/KitColor.h"
#include "kit/MenuHighlight.h"
#include "kit/RoundedSurface.h"
#include "kit/WindowKeyboard.h"
#include "kit/core/FlightTheme.h"

namespace {

bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_unknown:
        return true;
    default:
        return false;
    }
}

// Stock fields (an editable drop-down is one) show the keyboard with the edge their style draws. A stock drop-down
// gets the ring like every other control, whatever its style or style sheet draws.
bool drawsItsOwnFocus(const QWidget* view)
{
    const auto* dropDown = qobject_cast<const QComboBox*>(view);
    return qobject_cast<const QLineEdit*>(view) || (dropDown && dropDown->isEditable())
        || qobject_cast<const QAbstractSpinBox*>(view);
}

// Keys that reach a window whose widgets are not active (a bare X server: see WindowKeyboard) make it the
// active one, so that its focus shows and moves as the user expects.
void activateTypedWindow(QObject* watched)
{
    if (watched->isWidgetType() && !QApplication::activePopupWidget())
        takeKeyboard(static_cast<QWidget*>(watched)->window());
}

// A button, or a drop-down that only offers a choice: clicked, it acts and leaves the keyboard where it was (Tab
// still reaches it), so that once what it opened ends the keyboard is back with the control that had it.
bool isPushedControl(const QObject* object)
{
    const auto* dropDown = qobject_cast<const QComboBox*>(object);
    return qobject_cast<const QAbstractButton*>(object) || (dropDown && !dropDown->isEditable());
}

void dropClickFocus(QWidget* control)
{
    control->setFocusPolicy(control->focusPolicy() & Qt::TabFocus ? Qt::TabFocus : Qt::NoFocus);
}

// Where a control's pixels are painted: a scrolling control paints in its viewport.
QWidget* canvasOf(QWidget* view)
{
    if (auto* area = qobject_cast<QAbstractScrollArea*>(view))
        return area->viewport();
    return view;
}

QPainterPath ringOf(QWidget* focus, QWidget* canvas)
{
    const auto* shape = dynamic_cast<const KitFocusShape*>(focus);
    return shape && canvas == focus ? shape->focusRingMask() : KitFocusRing::defaultMask(canvas);
}

// Where a ring that reaches past its control lies, in the control's coordinates, with the width of its stroke.
QRect outerRingRect(QWidget* focus) { return ringOf(focus, focus).boundingRect().toAlignedRect().adjusted(-2, -2, 2, 2); }

// A ring that reaches past its control (round a small switch, a filled button) is drawn on the nearest container
// that holds all of it as well (a button bar as high as its buttons does not): the control paints over its inner
// part and the ring shows around it.
QWidget* outerCanvasOf(QWidget* focus)
{
    if (focus->isWindow() || canvasOf(focus) != focus || focus->rect().contains(ringOf(focus, focus).boundingRect().toAlignedRect()))
        return nullptr;
    const QRect ring = outerRingRect(focus);
    QWidget* holder = focus->parentWidget();
    while (holder && !holder->isWindow() && !holder->rect().contains(ring.translated(focus->mapTo(holder, QPoint(0, 0)))))
        holder = holder->parentWidget();
    return holder;
}

// Repaints where the ring of `view` shows, inside and around it.
void updateRing(QWidget* view)
{
    canvasOf(view)->update();
    if (QWidget* outer = outerCanvasOf(view))
        outer->update(outerRingRect(view).translated(view->mapTo(outer, QPoint(0, 0))));
}

class FocusRingWatcher : public QObject {
public:
    bool keyboard = false;

    void setKeyboard(bool inUse)
    {
        if (keyboard == inUse)
            return;
        keyboard = inUse;
        if (QWidget* focus = QApplication::focusWidget())
            updateRing(focus);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (!isModifierKey(static_cast<QKeyEvent*>(event)->key()))
                setKeyboard(true);
            activateTypedWindow(watched);
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
            setKeyboard(false);
            return false;
        case QEvent::Polish:
            // A scroll area is a container: the controls inside it take the focus, and it brings them into sight.
            if (auto* area = qobject_cast<QScrollArea*>(watched))
                area->setFocusPolicy(Qt::NoFocus);
            else if (isPushedControl(watched))
                dropClickFocus(static_cast<QWidget*>(watched));
            return false;
        case QEvent::Show:
            // A menu shows where the keyboard is when a key opened it.
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->windowType() == Qt::Popup)
                MenuHighlight::placeOnOpen(static_cast<QWidget*>(watched), keyboard);
            return false;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            if (watched->isWidgetType())
                updateRing(static_cast<QWidget*>(watched));
            return false;
        case QEvent::Paint:
            return paintOver(watched, event);
        default:
            return false;
        }
    }

private:
    // Lets the focused control (or, for a ring reaching past it, its parent) paint, then draws the ring over it.
    bool paintOver(QObject* watched, QEvent* event)
    {
        if (painting)
            return false;
        QWidget* focus = QApplication::focusWidget();
        if (!focus || !KitFocusRing::shown(focus))
            return false;
        QWidget* canvas = canvasOf(focus);
        const bool outer = watched != canvas;
        if (outer && watched != outerCanvasOf(focus))
            return false;
        auto* target = static_cast<QWidget*>(watched);
        const QPointer<QWidget> alive(focus);
        painting = true;
        QCoreApplication::sendEvent(target, event);
        painting = false;
        if (!alive)
            return true;
        const QPainterPath mask = ringOf(focus, canvas);
        if (!mask.isEmpty()) {
            QPainter painter(target);
            // A row's ring scrolled under a rounded card's corner is cut by the card's curve, as the row is.
            clipToRoundedSurface(painter, target);
            drawKitFocusRing(target, painter, outer ? mask.translated(focus->mapTo(target, QPoint(0, 0))) : mask);
        }
        return true;
    }

    bool painting = false;
};

FocusRingWatcher* watcher = nullptr;

} // namespace

namespace KitFocusRing {

void install()
{
    if (watcher || !qApp)
        return;
    watcher = new FocusRingWatcher;
    watcher->setParent(qApp);
    qApp->installEventFilter(watcher);
}

bool keyboardInUse() { return watcher && watcher->keyboard; }

void setKeyboardInUse(bool inUse)
{
    install();
    if (watcher)
        watcher->setKeyboard(inUse);
}

bool shown(const QWidget* view)
{
    return view && keyboardInUse() && view->hasFocus() && (view->focusPolicy() & Qt::TabFocus) && !drawsItsOwnFocus(view);
}

QPainterPath defaultMask(const QWidget* view)
{
    const QRectF bounds = QRectF(view->rect()).adjusted(1, 1, -1, -1);
    const double radius = std::min(6.0, bounds.height() / 2);
    QPainterPath mask;
    mask.addRoundedRect(bounds, radius, radius);
    return mask;
}

QPainterPath aroundTitle(const QWidget* view)
{
    // The stroke's inner edge a point or more clear of the bounds, which the title's line fills.
    constexpr double across = 4;
    constexpr double along = 2.5;
    const QRectF around = QRectF(view->rect()).adjusted(-across, -along, across, along);
    const double radius = std::min(6.0, around.height() / 2);
    QPainterPath mask;
    mask.addRoundedRect(around, radius, radius);
    return mask;
}

} // namespace KitFocusRing

void drawKitFocusRing(const QWidget* view, QPainter& painter, const QPainterPath& mask)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ring = resolved(view, FlightTheme::accent);
    ring.setAlphaF(0.7f);
    painter.setPen(QPen(ring, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(mask);
    painter.restore();
}
