#pragma once
// Segmented bars: the readiness meter (lit segments out of a total) and the countdown bar (the remaining
// fraction, red near its end).
#include <QWidget>

class ReadinessMeter : public QWidget {
    Q_OBJECT
public:
    explicit ReadinessMeter(QWidget* parent = nullptr);
    int total() const { return segmentTotal; }
    int value() const { return segmentValue; }
    void setTotal(int total);
    void setValue(int value);
    QSize sizeHint() const override { return {0, 5}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int segmentTotal = 5;
    int segmentValue = 0;
};

class CountdownBar : public QWidget {
    Q_OBJECT
public:
    explicit CountdownBar(QWidget* parent = nullptr);
    double fraction() const { return remaining; }
    void setFraction(double fraction);
    QSize sizeHint() const override { return {0, 6}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double remaining = 1.0;
};
