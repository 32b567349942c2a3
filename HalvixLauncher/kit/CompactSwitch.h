#pragma once
// A small drawn on/off switch; its value is the button's checked state. Its focus ring goes round the track, a few
// points out, so that a focused switch differs from an unfocused one whether it is on or off.
#include <QAbstractButton>

#include "kit/KitFocusRing.h"

class CompactSwitch : public QAbstractButton, public KitFocusShape {
    Q_OBJECT
public:
    explicit CompactSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {36, 20}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

    QPainterPath focusRingMask() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};
