#include "kit/DisplayLink.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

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

    // Starts the clock when a frame is due somewhere, stops it when none is.
    void update()
    {
        const bool due = std::any_of(links.begin(), links.end(), [](const DisplayLink* link) { return link->isTicking(); });
        if (due && !timer.isActive())
            timer.start();
        else if (!due && timer.isActive())
            timer.stop();
    }

    void tick()
    {
        // A frame may add or remove links (a view made or deleted): work on the ones there were, still alive.
        const std::vector<DisplayLink*> due = links;
        for (DisplayLink* link : due) {
            if (std::find(links.begin(), links.end(), link) != links.end() && link->isTicking())
                link->deliverFrame();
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
        connect(&timer, &QTimer::timeout, this, [this] { tick(); });
    }

    std::vector<DisplayLink*> links;
    QTimer timer;
};

DisplayLink::DisplayLink(QWidget* linkView, std::function<void()> onFrame)
    : QObject(linkView)
    , view(linkView)
    , frame(std::move(onFrame))
{
    view->installEventFilter(this);
    DisplayClock::shared().add(this);
    watchWindow();
    inSight = viewCanBeSeen();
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

void DisplayLink::requestFrame()
{
    if (frameRequested)
        return;
    frameRequested = true;
    DisplayClock::shared().update();
}

bool DisplayLink::isTicking() const
{
    return wantsFrame() && inSight;
}

bool DisplayLink::viewCanBeSeen() const
{
    if (!view->isVisible())
        return false;
    const QWidget* top = view->window();
    if (!top->isVisible() || top->isMinimized())
        return false;
    const QWindow* handle = top->windowHandle();
    return handle && handle->isExposed();
}

void DisplayLink::runFrame()
{
    DisplayClock::shared().tick();
}

namespace {

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

} // namespace

void DisplayLink::deliverFrame()
{
    frameRequested = false;
    const double started = threadCpuSeconds();
    frame();
    frameCpuTime = threadCpuSeconds() - started;
}

void DisplayLink::watchWindow()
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

void DisplayLink::sightMayHaveChanged()
{
    const bool seen = viewCanBeSeen();
    if (seen != inSight) {
        inSight = seen;
        if (onSightChanged)
            onSightChanged(seen);
    }
    DisplayClock::shared().update();
}

bool DisplayLink::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::ParentChange:
    case QEvent::WinIdChange:
        // The native window exists once the window is shown, and a new parent may bring another window.
        watchWindow();
        sightMayHaveChanged();
        break;
    case QEvent::Hide:
    case QEvent::WindowStateChange:
    case QEvent::Expose:
        sightMayHaveChanged();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
