#include "ShotView.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "LauncherComposition.h"
#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/KitLabel.h"
#include "kit/core/FlightTheme.h"
#include "relay/PlaceholderPairing.h"
#include "shell/HalvixLauncher.h"
#include "shell/PlaceholderAreas.h"

#include <QSettings>
#include <QTemporaryDir>

ShotCanvas::ShotCanvas(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ShotCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), resolved(FlightTheme::bg0));
}

QWidget* caption(const QString& text)
{
    auto* label = new KitLabel(text);
    label->setFont(FlightTheme::mono(10, KitWeight::regular));
    label->setTextColor(FlightTheme::text3);
    return label;
}

void hoverOver(QWidget* view)
{
    const QPointF centre = QRectF(view->rect()).center();
    QEnterEvent enter(centre, view->mapTo(view->window(), centre), view->mapToGlobal(centre));
    QApplication::sendEvent(view, &enter);
}

void pressKey(QWidget* view, int key, int times)
{
    for (int i = 0; i < times; ++i) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(view, &press);
    }
}

void pressDown(QWidget* view)
{
    hoverOver(view);
    const QPointF centre = QRectF(view->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, view->mapTo(view->window(), centre), view->mapToGlobal(centre),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &press);
}

QWidget* labelled(const QString& text, QWidget* view)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(caption(text));
    layout->addWidget(view);
    return box;
}

LauncherEnvironment shotEnvironment(const QString& defaultsName)
{
    static QTemporaryDir defaultsDir;
    LauncherEnvironment environment;
    environment.areas = standardLauncherAreas();
    environment.flavour.installedVersion = QStringLiteral("1.4.2");
    environment.areas.pairing = [](LauncherHost&) { return std::make_unique<PlaceholderPairing>(); };
    environment.visibleScreenFrame = [] { return std::optional<QRectF>(QRectF(0, 0, 1440, 900)); };
    environment.defaults = std::make_shared<QSettings>(defaultsDir.filePath(defaultsName), QSettings::IniFormat);
    return environment;
}

HalvixLauncher* launchedShotLauncher(LauncherEnvironment environment)
{
    auto* launcher = new HalvixLauncher(std::move(environment));
    launcher->applicationDidFinishLaunching();
    // The launch's last steps wait for the window's first frame, or a second at most.
    const QDeadlineTimer deadline(5000);
    while (!launcher->launchFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
    return launcher;
}

void layMenuOver(QWidget* window, QMenu* menu)
{
    auto* picture = new QLabel(window);
    picture->setPixmap(menu->grab());
    picture->setGeometry(QRect(menu->pos() - window->mapToGlobal(QPoint(0, 0)), menu->size()));
    menu->close();
    picture->show();
    picture->raise();
}
