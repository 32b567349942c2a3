#pragma once
// A view's display frames: about 60 a second while the view asks for them and can be seen, none otherwise. All
// links of the application share one clock, so the views that change in a frame are painted in one pass, and the
// clock stops while no view in sight wants frames: a window at rest, hidden, minimised or unmapped wakes nobody.
#include <QObject>

#include <functional>

#include "kit/OwnerLife.h"

class QWidget;
class ViewSight;

class DisplayLink : public QObject {
    Q_OBJECT
public:
    static constexpr int kFrameInterval = 1000 / 60;  // milliseconds

    // `frame` runs on the display frames the link is given; the link lives no longer than `view`, and tells
    // onSightChanged nothing more once the view's destruction has begun (see OwnerLife). Frames come only from the
    // display clock's timer, never from within a destructor.
    template <class View>
    DisplayLink(View* view, std::function<void()> frame)
        : DisplayLink(view, std::move(frame), OwnerLife(view))
    {
    }
    ~DisplayLink() override;

    // Frames on every display frame (true), or only when asked for one (false).
    void setRunning(bool running);
    bool isRunning() const { return running; }
    // How often a running link gets frames. `resting`: only slow ambient motion is running, a fraction of a pixel
    // a display frame, which looks the same drawn on every other one; a frame asked for still comes on the next.
    // While every view in sight rests, the clock itself ticks at half the rate.
    enum class Pace { everyFrame, resting };
    void setPace(Pace pace);
    Pace pace() const { return pace_; }
    // One frame on the next display frame; kept until the view can be seen.
    void requestFrame();
    // Frames are coming: wanted, and the view can be seen.
    bool isTicking() const;
    // How many frames the view has been given so far. Only the count tells that the view's next frame came: a
    // resting link skips display frames, so one frame run by hand may be one it does not take.
    quint64 framesGiven() const { return framesGiven_; }
    // Shown with all its ancestors, in a window that is shown, not minimised and exposed on the screen.
    bool viewCanBeSeen() const;

    // Told when the view comes into sight (true) or goes out of it (false).
    std::function<void(bool)> onSightChanged;
    // The processor time the latest frame took on this thread, in seconds (what a frame costs, for benchmarks);
    // measured only once a benchmark asked for it, as reading the thread's clock is a system call per frame.
    double lastFrameCpuTime() const { return frameCpuTime; }
    static void setMeasuresFrameCost(bool measures);
    static bool measuresFrameCost();
    // This thread's processor time so far, in seconds.
    static double threadCpuSeconds();

    // Runs one display frame now, for every link that would get it (tests step frames with it).
    static void runFrame();
    // Runs one frame now for every link that wants frames but gets none because a cover (a sheet's picture) hides
    // its view inside `window`: what it animates by the clock (a flash fading, a hub turning) is drawn as it stands
    // now when a picture of the window is taken.
    static void catchUpUnderCover(const QWidget* window);
    // Milliseconds between the clock's ticks, 0 while it stands still.
    static int clockInterval();

private:
    friend class DisplayClock;
    DisplayLink(QWidget* view, std::function<void()> frame, OwnerLife viewLife);
    bool wantsFrame() const { return running || frameRequested; }
    // Whether the link wants the display frame numbered `frame` (display frames count on at 60 a second).
    bool wantsFrameNumber(quint64 frame) const;
    bool wantsEveryFrame() const { return frameRequested || (running && pace_ == Pace::everyFrame); }
    void deliverFrame(quint64 frame);

    std::function<void()> frame;
    OwnerLife viewLife;
    ViewSight* sight;
    bool running = false;
    bool frameRequested = false;
    Pace pace_ = Pace::everyFrame;
    quint64 lastFrame = 0;  // the display frame number of the latest frame given
    quint64 framesGiven_ = 0;
    double frameCpuTime = 0;
};
