#pragma once
// The launcher's one scroller, for every scroll area: a rounded handle drawn over the right edge of the content,
// taking no room from it. Hidden at rest; shown while the content scrolls (the wheel, the keys, a drag, a line
// brought into view) and while the pointer is over it, and faded out a second after. The wheel over it scrolls its
// area, a press beside the handle turns a page, the handle drags.
// The fade runs on the display clock only while the scroller shows and reads its times from the media clock: a
// window at rest keeps no timer running for it, and tests step it by hand.
// Home and End scroll the area to its top and to its end, where the control with the keyboard has no use for
// them itself (a text field, a list moving its current row).
#include <QWidget>

class QAbstractScrollArea;
class QScrollBar;
class DisplayLink;

class OverlayScroller : public QWidget {
    Q_OBJECT
public:
    // Seconds it stays after the content last moved or the pointer left it, and its fade after that.
    static constexpr double kHold = 1.0;
    static constexpr double kFade = 0.3;
    // The strip over the content's right edge that it draws in and answers the pointer in, in points.
    static constexpr int kWidth = 12;

    explicit OverlayScroller(QAbstractScrollArea* area);

    // How strongly it is drawn now: 0 at rest, 1 while shown, between while it fades.
    double opacity() const;
    // The handle's place in the scroller's own coordinates (empty while the content fits).
    QRect handleRect() const;
    // Shows it as when its content has just moved.
    void flash();

    // The scroller `area` scrolls with, if it has one.
    static OverlayScroller* of(const QAbstractScrollArea* area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QScrollBar* bar() const;
    void place();
    void frame();
    // Starts the fade's countdown from now (the pointer left, a drag ended, the content moved).
    void wake();
    bool scrollsToEdge(const QKeyEvent* key);

    QAbstractScrollArea* area;
    DisplayLink* link;
    double lastActive = 0;
    double drawnOpacity = 0;
    bool awake = false;
    bool hovered = false;
    bool dragging = false;
    int dragOffset = 0;
};

// Hands `area`'s vertical scrolling to an overlay scroller (the area's own scroll bar never shows).
OverlayScroller* useOverlayScroller(QAbstractScrollArea* area);
