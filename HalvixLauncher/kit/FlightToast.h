#pragma once
// A short message over the bottom centre of a page: it slides and fades in, and dismisses itself 1.8 s after the
// latest show.
#include <memory>

#include "kit/FlightOverlay.h"

class KitLabel;
class QVariantAnimation;

class FlightToast : public FlightOverlay {
    Q_OBJECT
public:
    static constexpr double kShown = 1.8;
    // It comes in from 8 points above its place over 0.22 s while it fades in.
    static constexpr double kSlideFrom = -8;
    static constexpr double kSlide = 0.22;
    explicit FlightToast(QWidget* parent = nullptr, FlightScheduler* scheduler = nullptr);
    void show(const QString& message);
    double contentWidth() const override;
    // Where the slide stands: kSlideFrom when it starts, 0 in place.
    using FlightOverlay::slideOffset;

    KitLabel* textField;

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void slideIn();
    // The pending dismissal; a later show drops it by replacing the token.
    std::shared_ptr<int> dismissWork;
    QPointer<QVariantAnimation> slideAnimation;
};
