#pragma once
// A short message over the bottom centre of a page; it dismisses itself 1.8 s after the latest show.
#include <memory>

#include "kit/FlightOverlay.h"

class KitLabel;

class FlightToast : public FlightOverlay {
    Q_OBJECT
public:
    static constexpr double kShown = 1.8;
    explicit FlightToast(QWidget* parent = nullptr, FlightScheduler* scheduler = nullptr);
    void show(const QString& message);
    double contentWidth() const override;

    KitLabel* textField;

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    // The pending dismissal; a later show drops it by replacing the token.
    std::shared_ptr<int> dismissWork;
};
