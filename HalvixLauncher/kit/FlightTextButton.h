#pragma once
// A small text action of the flight home's rows and panels: plain text that turns signal ink and underlined
// while the pointer is over the button or over its row, muted while pressed. State changes fade the text. Its title
// fills it, so its focus ring goes round it with room to spare.
#include <QVariantAnimation>

#include "kit/HoverButton.h"
#include "kit/KitFocusRing.h"
#include "kit/core/ControlColors.h"

class FlightTextButton : public HoverButton, public KitFocusShape {
    Q_OBJECT
public:
    explicit FlightTextButton(const QString& title, QWidget* parent = nullptr);

    bool rowHovering() const { return rowHover; }
    // The row holding the button reports the pointer entering or leaving it.
    void setRowHovering(bool hovering);
    void updateText(bool animated);
    TextStyle textStyle() const { return shown; }
    bool fading() const { return fade.state() == QAbstractAnimation::Running; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QPainterPath focusRingMask() const override { return KitFocusRing::aroundTitle(this); }

protected:
    void hoverChanged() override { updateText(true); }
    void highlightChanged() override { updateText(true); }
    void enabledChanged() override;
    void paintEvent(QPaintEvent*) override;

private:
    bool rowHover = false;
    TextStyle shown;
    TextStyle previous;
    QVariantAnimation fade;
};
