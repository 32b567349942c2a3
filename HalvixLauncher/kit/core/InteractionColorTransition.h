#pragma once
// The short cross-fade kit controls use when their hover or press state changes: 0.15 s along the ease-out
// curve, redrawn up to 60 times a second. The meaning of the colour list belongs to the owner.
#include <QTimer>

#include <vector>

#include "kit/core/DynamicColor.h"

// What the transition redraws. The owning view holds the transition, so the view outlives it.
class TransitionView {
public:
    virtual bool isInWindow() const = 0;
    virtual void setNeedsDisplay() = 0;

protected:
    ~TransitionView() = default;
};

class InteractionColorTransition {
public:
    static constexpr double duration = 0.15;

    explicit InteractionColorTransition(TransitionView* view);
    InteractionColorTransition(const InteractionColorTransition&) = delete;
    InteractionColorTransition& operator=(const InteractionColorTransition&) = delete;

    void set(std::vector<DynColor> colours, bool animated);
    std::vector<DynColor> current(const std::vector<DynColor>& fallback) const;

    // One redraw of a running transition; stops it once it is over or reduce motion came on.
    void tick();
    bool running() const { return started > 0; }
    bool ticking() const { return timer.isActive(); }

private:
    void stopTimer();

    TransitionView* view;
    std::vector<DynColor> from;
    std::vector<DynColor> target;
    double started = 0;
    QTimer timer;
};
