#pragma once
// The dialog backdrop: a dark gradient with a soft signal glow from the top left and a fading dot grid.
// Dragging it moves its window.
#include <QWidget>

class TechBackdrop : public QWidget {
    Q_OBJECT
public:
    explicit TechBackdrop(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
};
