#include "kit/WindowSystem.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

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
    xcb_connection_t* connection = applicationConnection();
    return connection && screenSelectionOwned(connection, selectionPrefix);
}

} // namespace

xcb_connection_t* applicationConnection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

bool displayShowsTranslucentWindows() { return screenManagerRuns("_NET_WM_CM_S"); }

bool windowManagerRuns() { return screenManagerRuns("WM_S"); }

void mapShownNextTime(QWidget* window)
{
    // ICCCM's WM_HINTS: nine 32-bit fields, the flags first; the state hint's flag and the initial state third.
    constexpr std::uint32_t kStateHint = 1u << 1;
    constexpr std::uint32_t kNormalState = 1, kIconicState = 3;
    xcb_connection_t* connection = applicationConnection();
    if (!connection || !window || !window->internalWinId())
        return;
    const auto native = xcb_window_t(window->internalWinId());
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> hints(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, false, native, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9),
                               nullptr),
        &std::free);
    if (!hints || hints->format != 32 || xcb_get_property_value_length(hints.get()) < int(3 * sizeof(std::uint32_t)))
        return;
    std::vector<std::uint32_t> fields(xcb_get_property_value_length(hints.get()) / sizeof(std::uint32_t));
    std::memcpy(fields.data(), xcb_get_property_value(hints.get()), fields.size() * sizeof(std::uint32_t));
    if (!(fields[0] & kStateHint) || fields[2] != kIconicState)
        return;
    fields[2] = kNormalState;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, native, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                        std::uint32_t(fields.size()), fields.data());
    xcb_flush(connection);
}
