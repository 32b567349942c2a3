#pragma once
// A transient popup drawn as a popover: a rounded body with a 1 pt edge in the theme's strong border colour,
// an arrow on its top edge pointing up at what opened it and, where the display shows translucent windows, a
// soft shadow around it. Elsewhere the window is shaped to the body and the arrow, so no black box surrounds
// it. A click outside closes it, and so does its anchor leaving sight (its page turned, its window hidden).
#include <QPointer>
#include <QWidget>

class QPainterPath;
class QVBoxLayout;
class ViewSight;

class PopoverWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr double kArrowWidth = 18;
    static constexpr int kArrowHeight = 9;
    static constexpr double kCornerRadius = 10;
    static constexpr int kShadowMargin = 16;
    // From the bottom of what opened it to the arrow's tip.
    static constexpr int kGap = 2;

    // `bodySize`: the body inside the arrow and the shadow's room.
    explicit PopoverWindow(QSize bodySize, QWidget* parent = nullptr);

    // Fills the body inside its edge; the popover owns it.
    void setContent(QWidget* content);
    // Opens below `anchor`, the body's right edge at the anchor's (kept on the anchor's screen), the arrow
    // pointing at the anchor's centre. It stays open while the anchor can be seen.
    void showBelow(QWidget* anchor);
    // The same placement for an anchor rectangle in the coordinates the popover moves in (the screen's for a
    // popup, its parent's when embedded), the body kept inside `room` when it is wide enough.
    void placeBelow(const QRect& anchor, const QRect& room);

    // With a shadow the window keeps room for it around the body; without, the window is shaped to the body and
    // the arrow. Set from the display at construction.
    void setShadowed(bool shadowed);
    bool shadowed() const { return margin > 0; }
    // Where the body lies in the window, and the arrow's tip.
    QRect bodyRect() const;
    QPointF arrowTip() const;
    // Moves the arrow's tip to `x` in the window, kept clear of the rounded corners.
    void pointArrowAt(double x);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    // The body and the arrow as one outline, `inset` inside the window's shape.
    QPainterPath outline(double inset) const;
    void fitToShape();
    // Watches `anchor` from its first showing on and closes the popover when it leaves sight.
    void followAnchor(QWidget* anchor);
    void anchorLeftSight();

    QSize body;
    QVBoxLayout* frame;
    int margin = 0;
    double arrowX = 0;
    QPointer<QWidget> anchor;
    QPointer<ViewSight> anchorSight;
};
