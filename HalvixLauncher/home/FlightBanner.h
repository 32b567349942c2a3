#pragma once
// A warning strip over the top centre of a page with an optional action button; it stays until dismissed.
#include <functional>

#include "home/core/FlightHomeViews.h"
#include "kit/FlightOverlay.h"

class FlightPlainButton;
class KitLabel;

class FlightBanner : public FlightOverlay, public FlightBannerView {
    Q_OBJECT
public:
    explicit FlightBanner(QWidget* parent = nullptr, FlightScheduler* scheduler = nullptr);
    void show(const QString& message, FlightBannerStyle style, const std::optional<QString>& buttonTitle,
              std::function<void()> action) override;
    void dismiss() override;
    double contentWidth() const override;

    KitLabel* textField;
    FlightPlainButton* button;
    std::function<void()> onAction;

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    FlightBannerStyle style = FlightBannerStyle::warn;
};
