#pragma once
// The launcher's item in the system tray: open the window, uninstall, quit.
#include <functional>

class QObject;
class QSystemTrayIcon;

struct StatusItemActions {
    std::function<void()> showMainWindow;
    std::function<void()> uninstallConnection;
    std::function<void()> quit;
};

// The item with its menu, not yet shown; the owner keeps it (replacing any earlier one) and shows it.
QSystemTrayIcon* makeStatusItem(QObject* owner, StatusItemActions actions);
