#include "kit/WindowKeyboard.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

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

} // namespace

void takeKeyboard(QWidget* window)
{
    if (!window || !window->isVisible() || window->isActiveWindow() || (window->windowFlags() & Qt::WindowDoesNotAcceptFocus))
        return;
    QWindow* handle = window->windowHandle();
    if (handle && QGuiApplication::focusWindow() == handle) {
        // The window system's focus is here already: only the widgets lost track of it.
        QApplication::setActiveWindow(window);
        return;
    }
    window->activateWindow();
    const auto* x11 = QGuiApplication::platformName() == QLatin1String("xcb")
        ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
        : nullptr;
    if (x11 && x11->connection() && handle && handle->isExposed()) {
        xcb_set_input_focus(x11->connection(), XCB_INPUT_FOCUS_PARENT, xcb_window_t(window->winId()), XCB_CURRENT_TIME);
        xcb_flush(x11->connection());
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
