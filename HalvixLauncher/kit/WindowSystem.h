#pragma once
class QWidget;
struct xcb_connection_t;

// What the display does for the launcher's windows, asked of the X server where the launcher runs on one (other
// platforms, offscreen included, do both).
//
// Whether a window's transparent pixels show what lies beneath it. On X11 that takes a compositing manager:
// without one the server draws them black, so a window that wants soft edges or a shadow must fall back to a
// shaped, opaque window. Asked when a window is built: it holds for the window's life.
bool displayShowsTranslucentWindows();

// Whether a window manager runs, and so something can iconify a window and give it back. Without one a window
// that asked to be minimised would only be marked so while it stays on the screen. Asked each time.
bool windowManagerRuns();

// Makes the window's next map show it rather than iconify it. Minimising writes "start iconic" into the window's
// WM_HINTS, and nothing takes it back when the window manager brings the window back; a window hidden after that
// would be mapped minimised by the next show. Called as the window is about to be shown (not minimised).
void mapShownNextTime(QWidget* window);

// The X connection the application draws through; none off X11.
xcb_connection_t* applicationConnection();
