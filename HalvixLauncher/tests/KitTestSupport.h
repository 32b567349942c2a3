#pragma once
// Shared set-up of the kit's tests: one QApplication, a clock the test steps, and scoped process settings.
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QFile>
#include <QHelpEvent>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QThread>
#include <QToolTip>
#include <QWidget>

#include <cstdlib>
#include <optional>
#include <string>

#include "kit/core/DrawingAppearance.h"
#include "kit/core/MediaClock.h"
#include "kit/core/Motion.h"

// Without XDG_RUNTIME_DIR Qt makes $TMPDIR/runtime-<user> and leaves it there: a private one goes with the test
// program instead. Call before the application is made.
inline void ensurePrivateRuntimeDirectory()
{
    if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
        return;
    static QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
}

inline void ensureApplication()
{
    if (QApplication::instance())
        return;
    ensurePrivateRuntimeDirectory();
    static int argc = 1;
    static char name[] = "kit-test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// Media time that moves only when the test says so.
class FakeClock {
public:
    FakeClock() { setMediaTimeSource([this] { return now; }); }
    ~FakeClock() { setMediaTimeSource({}); }
    void advance(double seconds) { now += seconds; }
    double now = 500;
};

class ReduceMotionScope {
public:
    explicit ReduceMotionScope(bool on) : before(systemReduceMotion()) { setSystemReduceMotion(on); }
    ~ReduceMotionScope() { setSystemReduceMotion(before); }

private:
    bool before;
};

class AppearanceScope {
public:
    explicit AppearanceScope(Appearance appearance) : before(drawingAppearance()) { setDrawingAppearance(appearance); }
    ~AppearanceScope() { setDrawingAppearance(before); }

private:
    Appearance before;
};

class EnvScope {
public:
    EnvScope(const char* name, std::optional<std::string> value) : name(name)
    {
        if (const char* old = std::getenv(name))
            before = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~EnvScope()
    {
        if (before)
            setenv(name, before->c_str(), 1);
        else
            unsetenv(name);
    }

private:
    const char* name;
    std::optional<std::string> before;
};

inline void sendEnter(QWidget* view)
{
    const QPointF centre = QRectF(view->rect()).center();
    QEnterEvent enter(centre, centre, view->mapToGlobal(centre));
    QApplication::sendEvent(view, &enter);
}

inline void sendLeave(QWidget* view)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view, &leave);
}

// The pointer moved to `global` as the window system moves it, over whatever window lies there; `window` is sent
// the move where the point lies in it.
inline void movePointer(QWidget* window, QPoint global)
{
    QCursor::setPos(global);
    if (window->geometry().contains(global))
        QTest::mouseMove(window->windowHandle(), window->mapFromGlobal(global));
    QApplication::processEvents();
}

// The view drawn on its own into an image at a device pixel ratio, over a transparent background.
inline QImage renderView(QWidget* view, double devicePixelRatio = 1)
{
    QImage image(view->size() * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// What a tool tip with this text shows, as Qt decides it: text that looks like markup is rendered as rich text.
inline QString shownToolTip(const QString& tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText().replace(QChar::Nbsp, QLatin1Char(' '));
}

// Hovers over `point` of the view as the pointer would ask for a tip, and answers what the tip shows (empty when
// none is shown).
inline QString hoverToolTip(QWidget* view, const QPoint& point)
{
    // A tip being hidden stays visible for a moment: wait until it is gone, so what follows is this point's tip.
    QToolTip::hideText();
    QElapsedTimer waited;
    waited.start();
    while (QToolTip::isVisible() && waited.elapsed() < 3000) {
        QThread::msleep(5);
        QApplication::processEvents();
    }
    QHelpEvent help(QEvent::ToolTip, point, view->mapToGlobal(point));
    QApplication::sendEvent(view, &help);
    return QToolTip::isVisible() ? shownToolTip(QToolTip::text()) : QString();
}

// A view as a failure message names it: its class and its accessible name (else its object name).
inline std::string describe(const QWidget* view)
{
    if (!view)
        return "nothing";
    const QString name = view->accessibleName().isEmpty() ? view->objectName() : view->accessibleName();
    return std::string(view->metaObject()->className()) + " \"" + name.toStdString() + "\"";
}
