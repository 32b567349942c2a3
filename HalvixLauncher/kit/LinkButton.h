#pragma once
// A text link: signal ink, brighter and underlined while the pointer is over it. Its title fills it, so its focus
// ring goes round it with room to spare.
#include "kit/HoverButton.h"
#include "kit/KitFocusRing.h"

class LinkButton : public HoverButton, public KitFocusShape {
    Q_OBJECT
public:
    explicit LinkButton(const QString& title, QWidget* parent = nullptr);

    QString linkText() const { return text(); }
    bool underlined() const;
    // A link that may be narrower than its text (a name from outside) shrinks down to a few characters and draws
    // the text elided so; Qt::ElideNone (the default) keeps it whole.
    void setElideMode(Qt::TextElideMode mode);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QPainterPath focusRingMask() const override { return KitFocusRing::aroundTitle(this); }

protected:
    double disabledAlpha() const override { return 0.42; }
    void hoverChanged() override { update(); }
    void paintEvent(QPaintEvent*) override;

private:
    Qt::TextElideMode elideMode = Qt::ElideNone;
};
