#pragma once
// Whether a window's transparent pixels show what lies beneath it. On X11 that takes a compositing manager:
// without one the server draws them black, so a window that wants soft edges or a shadow must fall back to a
// shaped, opaque window. Asked when a window is built: it holds for the window's life.
bool displayShowsTranslucentWindows();
