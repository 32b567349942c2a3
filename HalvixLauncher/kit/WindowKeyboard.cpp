#include "kit/WindowKeyboard.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include "kit/WindowSystem.h"

#include <cstdlib>
#include <memory>

namespace {

// Waits on the native window for its exposure, takes the keyboard, then goes.
class KeyboardRequest : public QObject {
public:
    explicit KeyboardRequest(QWidget* window)
        : QObject(window->windowHandle())
        , window(window)
    {
        window->windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Expose || !window || !window->windowHandle()->isExposed())
            return false;
        takeKeyboard(window);
        deleteLater();
        return false;
    }

private:
    QPointer<QWidget> window;
};

// Whether the server's input focus is on the window itself.
bool serverFocusOn(xcb_connection_t* connection, xcb_window_t window)
{
    std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> focus(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr), &std::free);
    return focus && focus->focus == window;
}

} // namespace

void takeKeyboard(QWidget* window)
{
    if (!window || !window->isVisible() || (window->windowFlags() & Qt::WindowDoesNotAcceptFocus))
        return;
    QWindow* handle = window->windowHandle();
    xcb_connection_t* connection = handle ? applicationConnection() : nullptr;
    // On X the server says where the focus is: Qt's idea of it lags behind the events it has yet to read, and can
    // hold a window active whose focus a window manager took with it when it ended.
    const bool focusHere = connection ? serverFocusOn(connection, xcb_window_t(window->winId()))
                                      : handle && QGuiApplication::focusWindow() == handle;
    if (focusHere) {
        // Only the widgets lost track of it.
        if (!window->isActiveWindow())
            QApplication::setActiveWindow(window);
        return;
    }
    if (!connection && window->isActiveWindow())
        return;
    window->activateWindow();
    if (connection && handle->isExposed()) {
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, xcb_window_t(window->winId()), XCB_CURRENT_TIME);
        xcb_flush(connection);
    }
}

void takeKeyboardWhenShown(QWidget* window)
{
    if (!window)
        return;
    window->winId();
    if (!window->windowHandle())
        return;
    if (window->windowHandle()->isExposed()) {
        takeKeyboard(window);
        return;
    }
    new KeyboardRequest(window);
}
