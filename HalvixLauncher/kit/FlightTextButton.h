#pragma once
// A small text action of the flight home's rows and panels: plain text that turns signal ink and underlined
// while the pointer is over the button or over its row, muted while pressed. State changes fade the text.
#include <QVariantAnimation>

#include "kit/HoverButton.h"
#include "kit/core/ControlColors.h"

class FlightTextButton : public HoverButton {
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
