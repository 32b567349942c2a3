#pragma once
// The dialog backdrop: a dark gradient with a soft signal glow from the top left and a fading dot grid.
// Dragging it moves its window, also where no window manager does.
#include "kit/WindowFrameDrag.h"

#include <QWidget>

class TechBackdrop : public QWidget {
    Q_OBJECT
public:
    explicit TechBackdrop(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    WindowFrameDrag frameDrag;
};
