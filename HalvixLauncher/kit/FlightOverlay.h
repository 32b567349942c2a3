#pragma once
// What the banner and the toast share: a rounded box floating centred over its container, fading in and
// out over 0.2 s. A fade-out hides the box only if no show came meanwhile. Fades end on the scheduler, so
// tests step them with a manual one.
#include <QPointer>
#include <QWidget>

#include "kit/core/FlightScheduler.h"

class QVariantAnimation;

class FlightOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr double kFade = 0.2;
    // Width of the box's content.
    virtual double contentWidth() const = 0;
    // Puts the box into `container`, 12 pt from its top or 44 pt from its bottom, at most its width − 24.
    void install(QWidget* container);
    // The alpha the last fade aims at.
    double targetAlpha() const { return target; }

protected:
    enum class Edge { top, bottom };
    FlightOverlay(Edge edge, FlightScheduler* scheduler, QWidget* parent);
    void fadeIn();
    void fadeOut();
    void reposition();
    // Points the box sits below its place (negative: above) while it slides in.
    void setSlideOffset(double points);
    double slideOffset() const { return slide; }
    bool eventFilter(QObject* watched, QEvent* event) override;
    FlightScheduler& scheduler;

private:
    void fadeTo(double alpha);
    Edge edge;
    double target = 0;
    double slide = 0;
    QPointer<QVariantAnimation> animation;
};
