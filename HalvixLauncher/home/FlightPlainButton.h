#pragma once
// A borderless text button of the flight home (placement, clear filter, banner action): its title as plain
// text in one colour, optionally on a rounded box with a border. Without the box its title fills it, and its focus
// ring goes round it with room to spare.
#include <QAbstractButton>

#include <optional>

#include "kit/KitFocusRing.h"
#include "kit/core/DynamicColor.h"

class FlightPlainButton : public QAbstractButton, public KitFocusShape {
    Q_OBJECT
public:
    FlightPlainButton(const QString& title, double fontPoints, const DynColor& textColour, QWidget* parent = nullptr);
    void setBox(const DynColor& background, const DynColor& border, double radius);
    // Where the title sits (centred by default); a leading title lines up with labels above and below it.
    void setTitleAlignment(Qt::Alignment alignment);
    // The title's width in its font, rounded up, plus 8.
    double intrinsicWidth() const;
    QSize sizeHint() const override;
    QPainterPath focusRingMask() const override
    {
        return background ? KitFocusRing::defaultMask(this) : KitFocusRing::aroundTitle(this);
    }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    DynColor textColour;
    std::optional<DynColor> background;
    DynColor border{};
    double radius = 0;
    Qt::Alignment titleAlignment = Qt::AlignCenter;
};
