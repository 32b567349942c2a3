#include "kit/HoverButton.h"

#include <QEvent>
#include <QFontMetricsF>

#include <cmath>

#include "kit/HoverFollowsPointer.h"
#include "kit/KitColor.h"
#include "kit/ViewAlpha.h"
#include "kit/ViewSight.h"

HoverButton::HoverButton(QWidget* parent)
    : QAbstractButton(parent)
{
    kitViewCreated();
    setAttribute(Qt::WA_Hover);
    // The hover follows the pointer when the content moves under it, and goes when the button's window hides.
    hoverFollowsPointer();
    setFocusPolicy(Qt::TabFocus);
    // A click is told after the button is released but before the key or mouse handler returns: its look leaves the
    // press first, as what the click begins (a sheet and its picture of the window) shows the button as it is then.
    connect(this, &QAbstractButton::released, this, &HoverButton::followDownState);
}

void HoverButton::followDownState()
{
    if (isDown() == shownDown)
        return;
    shownDown = isDown();
    highlightChanged();
}

HoverButton::~HoverButton() = default;

void HoverButton::setHovering(bool hovering)
{
    if (hovering == hover)
        return;
    hover = hovering;
    hoverChanged();
}

QSize HoverButton::titleOnlySize() const
{
    const QFontMetricsF metrics(font());
    return {int(std::ceil(metrics.horizontalAdvance(text()))) + 2, int(std::ceil(metrics.height()))};
}

InteractionColorTransition& HoverButton::surfaceTransition()
{
    if (!transition)
        transition = std::make_unique<InteractionColorTransition>(static_cast<TransitionView*>(this));
    return *transition;
}

bool HoverButton::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Enter:
        setHovering(isEnabled() || hoversWhenDisabled());
        break;
    case QEvent::Leave:
        setHovering(false);
        break;
    default:
        break;
    }
    // The press highlight changes inside the base handlers of mouse and key events.
    const bool handled = QAbstractButton::event(event);
    followDownState();
    return handled;
}

void HoverButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() != QEvent::EnabledChange)
        return;
    setViewAlpha(this, isEnabled() ? 1.0 : disabledAlpha());
    if (!isEnabled() && !hoversWhenDisabled() && hover) {
        hover = false;
        hoverChanged();
    }
    // Enabled again under a resting pointer, it hovers: the pointer entered it long ago and sends no new enter.
    if (isEnabled() && underMouse())
        setHovering(true);
    enabledChanged();
    update();
}

bool HoverButton::isInWindow() const
{
    // Under a cover (a sheet's picture of the window) a change of look is not animated: the picture is taken
    // after the change, and a fade would be caught halfway.
    return window()->isVisible() && !ViewSight::underCover(*this);
}
