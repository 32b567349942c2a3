#pragma once
// The small round dot that shows the relay state in the feed's header and the status bar.
#include <QWidget>

#include "kit/core/DynamicColor.h"
#include "shell/core/FlightRelayState.h"

DynColor relayDotColor(FlightRelayState state);

class FlightRelayDot : public QWidget {
    Q_OBJECT
public:
    explicit FlightRelayDot(double diameter, QWidget* parent = nullptr);
    void setColor(const DynColor& colour);
    DynColor color() const { return colour; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    DynColor colour;
};
