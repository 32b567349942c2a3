#pragma once
// The kit's buttons draw themselves and react to the pointer: the pointer's entry and exit, the press
// highlight and the enabled state each call a hook, and the disabled look is the view's alpha.
#include <QAbstractButton>

#include <memory>

#include "kit/core/InteractionColorTransition.h"

class HoverButton : public QAbstractButton, protected TransitionView {
    Q_OBJECT
public:
    bool hovering() const { return hover; }
    bool isHighlighted() const { return isDown(); }

protected:
    explicit HoverButton(QWidget* parent = nullptr);
    ~HoverButton() override;

    // Alpha of the whole button while disabled.
    virtual double disabledAlpha() const { return 0.48; }
    // Whether the pointer counts while the button is disabled.
    virtual bool hoversWhenDisabled() const { return false; }
    virtual void hoverChanged() {}
    virtual void highlightChanged() {}
    // After the enabled state changed (and a disabled button lost its hover).
    virtual void enabledChanged() {}

    void setHovering(bool hovering);
    // The size of a button that is only its title: the title with a point of room on either side.
    QSize titleOnlySize() const;
    // The colour transition of this button, made on first use.
    InteractionColorTransition& surfaceTransition();
    // The colours to draw now: those of a running transition, else the fallback.
    std::vector<DynColor> shownColours(const std::vector<DynColor>& fallback) const
    {
        return transition ? transition->current(fallback) : fallback;
    }

    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool isInWindow() const override;
    void setNeedsDisplay() override { update(); }

private:
    // Calls highlightChanged when the press highlight changed since it was last told.
    void followDownState();

    bool hover = false;
    bool shownDown = false;
    std::unique_ptr<InteractionColorTransition> transition;
};
