#include "kit/core/InteractionColorTransition.h"

#include <algorithm>

#include "kit/core/DesignTokens.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/MediaClock.h"
#include "kit/core/Motion.h"

InteractionColorTransition::InteractionColorTransition(TransitionView* view)
    : view(view)
{
    timer.setInterval(1000 / 60);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [this] { tick(); });
}

void InteractionColorTransition::set(std::vector<DynColor> colours, bool animated)
{
    from = current(colours);
    stopTimer();
    target = std::move(colours);
    const bool animate = animated && !systemReduceMotion() && view && view->isInWindow() && from.size() == target.size();
    if (animate) {
        started = mediaTime();
        timer.start();
    } else {
        started = 0;
    }
    if (view)
        view->setNeedsDisplay();
}

std::vector<DynColor> InteractionColorTransition::current(const std::vector<DynColor>& fallback) const
{
    if (target.empty())
        return fallback;
    // A view that can no longer be seen moving (its window hidden, or under a sheet's still picture of it) shows
    // where its fade ends: a picture taken now would keep the fade's first frame.
    if (started > 0 && !systemReduceMotion() && from.size() == target.size() && view && view->isInWindow()) {
        const double progress = (mediaTime() - started) / duration;
        if (progress < 1) {
            const double eased = DesignTokens::easeOut.ease(std::max(progress, 0.0));
            std::vector<DynColor> blended;
            blended.reserve(target.size());
            for (size_t i = 0; i < target.size(); ++i)
                blended.push_back(FlightTheme::mix(from[i], target[i], eased));
            return blended;
        }
    }
    return target;
}

void InteractionColorTransition::tick()
{
    if (!view) {
        stopTimer();
        return;
    }
    view->setNeedsDisplay();
    if (systemReduceMotion() || mediaTime() - started >= duration) {
        started = 0;
        stopTimer();
    }
}

void InteractionColorTransition::stopTimer()
{
    timer.stop();
}
