#include "kit/WindowSystem.h"

#include <QByteArray>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// The X screen the application runs on: the number after the dot of DISPLAY (":1.2" is screen 2), else 0.
int xScreenNumber()
{
    const QByteArray display = qgetenv("DISPLAY");
    const int colon = display.lastIndexOf(':');
    const int dot = display.indexOf('.', colon < 0 ? 0 : colon);
    return dot < 0 ? 0 : display.mid(dot + 1).toInt();
}

// A manager of the screen owns the selection named for it and the screen: "_NET_WM_CM_S<screen>" a compositing
// manager, "WM_S<screen>" a window manager.
bool screenSelectionOwned(xcb_connection_t* connection, const char* prefix)
{
    const QByteArray name = prefix + QByteArray::number(xScreenNumber());
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, true, name.size(), name.constData()), nullptr),
        &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr), &std::free);
    return owner && owner->owner != XCB_NONE;
}

// Offscreen rendering and Wayland compose and manage every window; only on X11 are both separate programs.
bool screenManagerRuns(const char* selectionPrefix)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 && x11->connection() && screenSelectionOwned(x11->connection(), selectionPrefix);
}

} // namespace

bool displayShowsTranslucentWindows() { return screenManagerRuns("_NET_WM_CM_S"); }

bool windowManagerRuns() { return screenManagerRuns("WM_S"); }
