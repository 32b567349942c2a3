#pragma once
// Pop-ups (menus, combo lists, popovers) belong to the window they were shown from: the first window up their
// parent chain that is not a pop-up itself. A sheet the window begins closes them first, so nothing stands over the
// sheet and its keys work at once. (An application-modal window closes every pop-up as it shows: Qt does that.)
class QWidget;

// The window `popup` was shown from; null for one shown from no window (the tray's menu).
QWidget* windowShownFrom(const QWidget* popup);
// Closes the shown pop-ups of `window`, each before the one it was opened from. One that deletes itself on close is
// deleted later, never under a handler of its own that is still running (a click that began the sheet).
void closePopupsOf(const QWidget* window);
