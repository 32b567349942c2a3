#pragma once
// Qt tells a widget that the pointer entered or left it only when the pointer itself moves. When content moves
// under a still pointer (a wheel turn or the keys scroll a page, the program brings a line into view), the row the
// pointer left keeps its hover and the one now under it gets none. Once this is installed, after such a move the
// application is told again where the pointer is, as if it had moved there: Qt then sends the leave and enter
// events that implies, to every widget, and views that track the pointer hit-test again. Nothing is sent while a
// button is held (a press, a drag) or a pop-up has the pointer.

// Installs it for the application, once; later calls do nothing. The kit's hovering controls call it when made.
void hoverFollowsMovingContent();
