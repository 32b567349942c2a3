#pragma once
// Where the flight home's topology diagram goes: it holds the page's diagram model at its own size and
// paints the stage's background. The diagram's drawing and interaction take this slot's place.
#include <QWidget>

class FlightTopologyModel;

class FlightTopologySlot : public QWidget {
    Q_OBJECT
public:
    explicit FlightTopologySlot(FlightTopologyModel& model, QWidget* parent = nullptr);
    FlightTopologyModel& model() { return diagram; }

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    FlightTopologyModel& diagram;
};
