#pragma once
// The kit's focus ring, drawn in one place for every control: once the keyboard is in use (a key pressed since
// the last click), the control that has the keyboard and takes Tab gets two points of the accent colour along its
// ring shape, painted over whatever the control itself drew. A click hides the ring until the next key. Scroll
// areas are containers: they take no focus. Stock fields keep the edge their style gives them; stock drop-downs
// get the ring, also one whose style sheet draws no focus. A click on a button, or on a drop-down that only offers
// a choice, leaves the keyboard where it was.
// A window that receives keys without being active becomes the active one. A menu opened by keys highlights its
// item (MenuHighlight).
#include <QPainterPath>

class QPainter;
class QWidget;

// A control whose ring is not its rounded bounds: the shape the ring follows now, in the control's coordinates
// (an empty path draws no ring, for a control whose focused part is not shown).
class KitFocusShape {
public:
    virtual QPainterPath focusRingMask() const = 0;

protected:
    ~KitFocusShape() = default;
};

namespace KitFocusRing {

// Watches the application's keys, clicks, focus changes and paints; call it once before the first window shows.
void install();
// Whether the keyboard was used since the last click (what decides whether rings show).
bool keyboardInUse();
// Sets that state as a key or a click would (screen shots of the ring; tests).
void setKeyboardInUse(bool inUse);
// Whether `view` shows its ring now.
bool shown(const QWidget* view);
// The ring of `view` when it has none of its own: its bounds inset by a point, corners of 6 points (less for
// a low control).
QPainterPath defaultMask(const QWidget* view);
// The ring of a control that its title fills (a link, a plain title): round its bounds with room on every side, as
// a button's padding leaves round its title, so it reaches past the control and is drawn on the container round it.
QPainterPath aroundTitle(const QWidget* view);

} // namespace KitFocusRing

// Draws the ring along `mask`: two points of the accent colour, centred on the path.
void drawKitFocusRing(const QWidget* view, QPainter& painter, const QPainterPath& mask);
