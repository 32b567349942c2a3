#pragma once
// A small drawn on/off switch; its value is the button's checked state.
#include <QAbstractButton>

class CompactSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit CompactSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {36, 20}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
};
