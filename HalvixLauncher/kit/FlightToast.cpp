#include "kit/FlightToast.h"

#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>

#include "kit/Easing.h"
#include "kit/FeedTextWidth.h"
#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/KitLabel.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/Motion.h"

FlightToast::FlightToast(QWidget* parent, FlightScheduler* scheduler)
    : FlightOverlay(Edge::bottom, scheduler, parent)
{
    textField = new KitLabel({}, this);
    textField->setFont(kitFont(12, KitWeight::regular));
    textField->setTextColor(FlightTheme::text1);
}

void FlightToast::show(const QString& message)
{
    textField->setText(message);
    slideIn();
    fadeIn();
    resizeEvent(nullptr);
    auto token = std::make_shared<int>(0);
    dismissWork = token;
    QPointer<FlightToast> self(this);
    std::weak_ptr<int> weakToken = token;
    scheduler.after(kShown, [self, weakToken] {
        // A later show replaced the token: its own countdown decides.
        if (self && !weakToken.expired() && self->dismissWork == weakToken.lock())
            self->fadeOut();
    });
}

void FlightToast::slideIn()
{
    if (slideAnimation)
        slideAnimation->stop();
    if (!flightMotionAllowed()) {
        setSlideOffset(0);
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(kSlideFrom);
    animation->setEndValue(0.0);
    animation->setDuration(int(kSlide * 1000));
    animation->setEasingCurve(easingCurve(FlightTheme::easing));
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { setSlideOffset(value.toDouble()); });
    setSlideOffset(kSlideFrom);
    slideAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

double FlightToast::contentWidth() const
{
    return feedTextWidth(textField) + 24;
}

void FlightToast::resizeEvent(QResizeEvent*)
{
    textField->setGeometry(rect().adjusted(12, 7, -12, -7));
}

void FlightToast::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(resolved(this, FlightTheme::borderStrong), 1));
    painter.setBrush(resolved(this, FlightTheme::bg3));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}
