#pragma once
// The detail card the diagram opens over itself for a selected client or machine: kind, name and id, a status
// pill, the facts of this observation, the node's children in a list that scrolls, and close, view and
// disconnect. It draws the diagram model's drawer state and reports its buttons; its owner places it.
#include <QWidget>

#include <functional>

#include "topology/core/FlightTopologyModel.h"

class FlightPlainButton;

class FlightNodeDrawer : public QWidget {
    Q_OBJECT
public:
    // `state` (content and list offset) belongs to the diagram model and outlives the drawer.
    explicit FlightNodeDrawer(FlightTopologyModel::Drawer& state, QWidget* parent = nullptr);

    std::function<void()> onClose;
    std::function<void()> onView;
    std::function<void()> onDisconnect;

    // The content or the offset changed: titles, accessibility, button places and a redraw.
    void refresh();
    const FlightTopologyModel::Drawer& state() const { return drawer; }

    FlightPlainButton* closeButton;
    FlightPlainButton* viewButton;
    FlightPlainButton* disconnectButton;

protected:
    void resizeEvent(QResizeEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void layoutButtons();

    FlightTopologyModel::Drawer& drawer;
};
