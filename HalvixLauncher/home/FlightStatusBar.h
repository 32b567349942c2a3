#pragma once
// The flight home's bottom bar: relay host and state with its dot (or a message instead), the average relay
// request time, the motion setting and the build.
#include <QWidget>

#include "home/core/FlightHomeViews.h"

class FlightRelayDot;
class KitLabel;

QString relayStateWord(FlightRelayState state);

class FlightStatusBar : public QWidget, public FlightStatusBarView {
    Q_OBJECT
public:
    explicit FlightStatusBar(QWidget* parent = nullptr);
    void update(const Status& status) override;

    FlightRelayDot* dot;
    KitLabel* relayLabel;
    KitLabel* rttLabel;
    KitLabel* motionLabel;
    KitLabel* buildLabel;

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void layoutBar();
};
