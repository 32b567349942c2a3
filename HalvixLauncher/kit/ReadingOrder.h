#pragma once
// Tab and Shift+Tab in reading order rather than in the order the views were made: the regions of a window one
// after another (the title strip, the sidebar, the page), and inside a region its controls by lines from top to
// bottom, each line from left to right, so a row's text comes before the switch at its end. A control counts
// while it takes Tab, is shown and enabled, and lies under no cover; one inside a scroll area is brought into
// sight when it gets the focus.
#include <QList>

class QWidget;

namespace ReadingOrder {

// The controls of the regions that Tab visits, in order.
QList<QWidget*> chain(const QList<QWidget*>& regions);
// Moves the keyboard focus one control on (or back) from `from` (the focus widget), around the chain; from a
// container (a page given the focus) on to its first control, or back to the control before it; from a disabled
// control (one the keyboard is kept for) to the one after or before where it stands; from nothing to the first or
// the last. False when the regions hold no control.
bool step(const QList<QWidget*>& regions, QWidget* from, bool next);
// Where the keyboard goes from `control` once it cannot keep it (hidden while it had the focus, or about to go with
// `going`, whose controls do not count): the control after it in its own region, else the one before it; null when
// its region holds no other, or no region holds it.
QWidget* neighbour(const QList<QWidget*>& regions, QWidget* control, const QWidget* going = nullptr);
// Scroll areas around `view` show it (the innermost first).
void bringIntoSight(QWidget* view);

} // namespace ReadingOrder
