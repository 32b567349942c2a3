#include "kit/FlightOverlay.h"

#include <QEvent>
#include <QVariantAnimation>

#include <algorithm>

#include "kit/ViewAlpha.h"
#include "kit/core/Motion.h"

FlightOverlay::FlightOverlay(Edge side, FlightScheduler* overlayScheduler, QWidget* parent)
    : QWidget(parent)
    , scheduler(overlayScheduler ? *overlayScheduler : FlightScheduler::mainQueue())
    , edge(side)
{
    setViewAlpha(this, 0);
    hide();
}

void FlightOverlay::install(QWidget* container)
{
    setParent(container);
    container->installEventFilter(this);
    reposition();
}

bool FlightOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        reposition();
    return QWidget::eventFilter(watched, event);
}

void FlightOverlay::reposition()
{
    QWidget* container = parentWidget();
    if (!container)
        return;
    const double W = container->width();
    const double w = std::max(0.0, std::min(contentWidth(), W - 24));
    const double y = edge == Edge::top ? 12 : container->height() - 44 - 32;
    setGeometry(QRectF((W - w) / 2, y + slide, w, 32).toRect());
    raise();
}

void FlightOverlay::setSlideOffset(double points)
{
    slide = points;
    reposition();
}

void FlightOverlay::fadeIn()
{
    reposition();
    show();
    fadeTo(1);
}

void FlightOverlay::fadeOut()
{
    fadeTo(0);
    QPointer<FlightOverlay> self(this);
    scheduler.after(kFade, [self] {
        // A show during the fade aimed it back at 1: the box stays.
        if (self && self->target == 0)
            self->hide();
    });
}

void FlightOverlay::fadeTo(double alpha)
{
    target = alpha;
    if (animation)
        animation->stop();
    if (!flightMotionAllowed()) {
        setViewAlpha(this, alpha);
        return;
    }
    auto* fade = new QVariantAnimation(this);
    fade->setStartValue(viewAlpha(this));
    fade->setEndValue(alpha);
    fade->setDuration(int(kFade * 1000));
    connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { setViewAlpha(this, value.toDouble()); });
    animation = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}
