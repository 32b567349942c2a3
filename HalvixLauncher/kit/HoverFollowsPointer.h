#pragma once
// A hover look belongs to the pointer, not to what lay under it once.
// - Qt tells a widget that the pointer entered or left it only when the pointer itself moves. When content moves
//   under a still pointer (a wheel turn or the keys scroll a page, the program brings a line into view, the layout
//   moves views because a line above grew or a row arrived), the view the pointer left keeps its hover and the one
//   now under it gets none. After such a move, once per turn of the event loop, the application is told again where
//   the pointer is, as if it had moved there: Qt then sends the leave and enter events that implies, to every
//   widget, and views that track the pointer hit-test again. A move is told only when it changed the widget under
//   the pointer or carried one that cares where in it the pointer lies; moves away from the pointer, in windows it
//   is not over, or while a button is held cost a flag test. While a pop-up is open, only the pop-up is told.
// - A tool tip goes when the view it was shown for leaves the pointer or is carried along under it, at once.
// - A window that hides (a popover closed by its own action, a window closed) gets no leave from the window system:
//   every widget in it that Qt counts under the pointer is sent the leave the pointer would have given it, so it
//   shows no hover when the window shows again, unless the pointer is then over it (the window system's enter). The
//   same holds for a part of a window that hides (a page left for another).

class QWidget;

// Sends `widget` the leave (and, where it tracks hover, the hover leave) the pointer would give it on leaving it; Qt
// clears its under-mouse mark as it takes it.
void sendPointerLeave(QWidget* widget);

// Installs it for the application, once; later calls do nothing. Every view that draws a hover look calls it when
// made.
void hoverFollowsPointer();
