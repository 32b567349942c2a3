#include "kit/DisplayLink.h"

#include <QCoreApplication>
#include <QWidget>
#include <QPointer>
#include <QTimer>

#include "kit/ViewSight.h"

#include <time.h>

#include <algorithm>
#include <vector>

// The one clock behind every link: it ticks while some link wants frames and its view is in sight.
class DisplayClock : public QObject {
public:
    static DisplayClock& shared()
    {
        static QPointer<DisplayClock> clock;
        if (!clock)
            clock = new DisplayClock(QCoreApplication::instance());
        return *clock;
    }

    void add(DisplayLink* link) { links.push_back(link); }
    void remove(DisplayLink* link)
    {
        links.erase(std::remove(links.begin(), links.end(), link), links.end());
        update();
    }

    // Starts the clock when a frame is due somewhere, stops it when none is, and ticks every other display frame
    // while every link in sight rests.
    void update()
    {
        bool due = false, everyFrame = false;
        for (const DisplayLink* link : links) {
            if (!link->isTicking())
                continue;
            due = true;
            everyFrame = everyFrame || link->wantsEveryFrame();
        }
        if (!due) {
            timer.stop();
            return;
        }
        stride = everyFrame ? 1 : 2;
        if (timer.interval() != stride * DisplayLink::kFrameInterval)
            timer.setInterval(stride * DisplayLink::kFrameInterval);  // restarts it: a request waits one frame at most
        if (!timer.isActive())
            timer.start();
    }

    int interval() const { return timer.isActive() ? timer.interval() : 0; }

    void catchUpUnderCover(const QWidget* window)
    {
        const std::vector<DisplayLink*> due = links;
        for (DisplayLink* link : due) {
            if (std::find(links.begin(), links.end(), link) == links.end() || !link->wantsFrame())
                continue;
            const auto* view = static_cast<const QWidget*>(link->parent());
            if (view->isVisible() && window->isAncestorOf(view) && ViewSight::underCover(*view))
                link->deliverFrame(frameNumber);
        }
    }

    void tick(int frames)
    {
        frameNumber += quint64(frames);
        // A frame may add or remove links (a view made or deleted): work on the ones there were, still alive.
        const std::vector<DisplayLink*> due = links;
        for (DisplayLink* link : due) {
            if (std::find(links.begin(), links.end(), link) != links.end() && link->isTicking() &&
                link->wantsFrameNumber(frameNumber))
                link->deliverFrame(frameNumber);
        }
        update();
    }

private:
    explicit DisplayClock(QObject* parent)
        : QObject(parent)
    {
        timer.setObjectName(QStringLiteral("displayClock"));
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(DisplayLink::kFrameInterval);
        connect(&timer, &QTimer::timeout, this, [this] { tick(stride); });
    }

    std::vector<DisplayLink*> links;
    QTimer timer;
    int stride = 1;  // display frames per tick
    quint64 frameNumber = 0;
};

DisplayLink::DisplayLink(QWidget* view, std::function<void()> onFrame, OwnerLife life)
    : QObject(view)
    , frame(std::move(onFrame))
    , viewLife(life)
    , sight(new ViewSight(view, this))
{
    sight->onChanged = [this](bool seen) {
        if (onSightChanged && viewLife.ownerWhole())
            onSightChanged(seen);
        DisplayClock::shared().update();
    };
    DisplayClock::shared().add(this);
}

DisplayLink::~DisplayLink()
{
    DisplayClock::shared().remove(this);
}

void DisplayLink::setRunning(bool value)
{
    if (running == value)
        return;
    running = value;
    DisplayClock::shared().update();
}

void DisplayLink::setPace(Pace value)
{
    if (pace_ == value)
        return;
    pace_ = value;
    DisplayClock::shared().update();
}

bool DisplayLink::wantsFrameNumber(quint64 number) const
{
    return wantsEveryFrame() || number >= lastFrame + 2;
}

void DisplayLink::requestFrame()
{
    if (frameRequested)
        return;
    frameRequested = true;
    DisplayClock::shared().update();
}

bool DisplayLink::isTicking() const
{
    return wantsFrame() && sight->canBeSeen();
}

bool DisplayLink::viewCanBeSeen() const
{
    return sight->canBeSeen();
}

void DisplayLink::runFrame()
{
    DisplayClock::shared().tick(1);
}

void DisplayLink::catchUpUnderCover(const QWidget* window)
{
    DisplayClock::shared().catchUpUnderCover(window);
}

int DisplayLink::clockInterval()
{
    return DisplayClock::shared().interval();
}

namespace {

bool measuringFrameCost = false;

} // namespace

double DisplayLink::threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void DisplayLink::setMeasuresFrameCost(bool measures)
{
    measuringFrameCost = measures;
}

bool DisplayLink::measuresFrameCost()
{
    return measuringFrameCost;
}

void DisplayLink::deliverFrame(quint64 number)
{
    frameRequested = false;
    lastFrame = number;
    ++framesGiven_;
    if (!measuringFrameCost) {
        frame();
        return;
    }
    const double started = threadCpuSeconds();
    frame();
    frameCpuTime = threadCpuSeconds() - started;
}
