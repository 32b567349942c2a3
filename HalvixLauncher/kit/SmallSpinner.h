#pragma once
// A small spinning progress indicator, 12 by 12 points.
#include <QTimer>
#include <QWidget>

class SmallSpinner : public QWidget {
    Q_OBJECT
public:
    explicit SmallSpinner(QWidget* parent = nullptr);
    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return timer.isActive(); }
    QSize sizeHint() const override { return {12, 12}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QTimer timer;
    int phase = 0;
};
