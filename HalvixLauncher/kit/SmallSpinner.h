#pragma once
// A small spinning progress indicator, 12 by 12 points. It turns only while it can be seen (its page shown, its
// window on the screen, some of it inside its scroll area): a spinner nobody sees wakes nobody. All spinners
// turn together on one clock.
#include <QWidget>

class ViewSight;

class SmallSpinner : public QWidget {
    Q_OBJECT
public:
    explicit SmallSpinner(QWidget* parent = nullptr);
    ~SmallSpinner() override;
    void startAnimation();
    void stopAnimation();
    // Asked to spin, whether or not it can be seen now.
    bool isAnimating() const { return animating; }
    // Spinning now: asked to, and seen.
    bool isTurning() const;
    QSize sizeHint() const override { return {12, 12}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    friend class SpinnerClock;
    // Joins or leaves the clock as it is asked to spin and can be seen.
    void followSight();
    // One step of the clock; false when the spinner cannot be seen any more and leaves it.
    bool turned(int step);

    ViewSight* sight;
    bool animating = false;
    int phase = 0;
};
