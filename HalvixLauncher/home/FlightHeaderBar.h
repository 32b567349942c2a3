#pragma once
// The flight home's top bar: this Mac's name and relay host on the left, up to five live numbers on the
// right (as many as the width allows: none up to 620 pt, three up to 1040 pt, five beyond), and an optional
// accessory at the right end.
#include <QWidget>

#include <vector>

#include "home/core/FlightHomeViews.h"

class KitLabel;

class FlightHeaderBar : public QWidget, public FlightHeaderView {
    Q_OBJECT
public:
    using Metrics = FlightHeaderMetrics;
    explicit FlightHeaderBar(QWidget* parent = nullptr);

    void update(const Metrics& metrics) override;
    void setMachineName(const QString& name, const std::optional<QString>& relayRegion) override;
    void setAccessory(QWidget* accessory);
    QWidget* accessory() const { return extra; }
    // How many columns the last layout showed.
    int columnCount() const { return shownColumns; }

    KitLabel* heading;
    KitLabel* subtitle;
    std::vector<KitLabel*> values;
    std::vector<KitLabel*> captions;

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void layoutBar();
    QWidget* extra = nullptr;
    int shownColumns = 0;
};
