#pragma once
// A named view the tool can render: a builder for its top-level widget and the steps that put it into the
// state to show once it is on screen (hover, press, sheets).
#include <QList>
#include <QString>
#include <QWidget>

#include "settings/core/CheckScheduler.h"

#include <functional>

struct Shot {
    QWidget* root = nullptr;
    std::function<void()> afterShow;
    // The root is a window that sized itself: render it as it is.
    bool keepSize = false;
    // The root is shown as a window of the (offscreen) screen, so that the pointer's way through Qt (enter, leave,
    // the window under the pointer) works in `afterShow`.
    bool onScreen = false;
};

struct ShotView {
    QString name;
    QString description;
    std::function<Shot()> build;
};

// Page background the galleries sit on.
class ShotCanvas : public QWidget {
public:
    explicit ShotCanvas(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// Keeps every check's work and timers: nothing lands while a shot is taken.
class HeldScheduler final : public CheckScheduler {
public:
    void background(Work) override {}
    TimerId after(double, std::function<void()>) override { return 0; }
    TimerId every(double, std::function<void()>) override { return 0; }
    void cancel(TimerId) override {}
};

class HalvixLauncher;
// A launched delegate whose machine settings hold every check (its window not yet on the settings page); its user
// defaults live in a temporary file of that name.
HalvixLauncher* heldSettingsLauncher(const QString& defaultsName);

// A small monospaced caption naming a state in a gallery.
QWidget* caption(const QString& text);

// A view under its caption.
QWidget* labelled(const QString& text, QWidget* view);

class QMenu;
// A pop-up is a window of its own: it is laid over the window where it opened, as the user sees it, and closed.
void layMenuOver(QWidget* window, QMenu* menu);

// Real pointer events, as a person would cause them.
void hoverOver(QWidget* view);
void pressDown(QWidget* view);
// A key pressed `times` times with the keyboard on `view` (the focus ring then shows).
void pressKey(QWidget* view, int key, int times = 1);

class HalvixLauncher;
struct LauncherEnvironment;
class QJsonObject;
// The shots' launcher set-up: version 1.4.2, a 1440 x 900 screen, user defaults in a scratch file of this name,
// and no pairing card (no backend runs here, so the pages show).
LauncherEnvironment shotEnvironment(const QString& defaultsName);
// A launched delegate whose launch is over: its window shown and the checks that follow its first frame run (they
// find no backend here and end at once), so a state set on its controllers afterwards stays as it is set.
HalvixLauncher* launchedShotLauncher(LauncherEnvironment environment);
// A launcher with its history page open, whose history answers from `reply` one hour after the history shots'
// afternoon (Shanghai time).
HalvixLauncher* historyShotLauncher(LauncherEnvironment environment,
                                    std::function<QJsonObject(const QStringList&)> reply);

QList<ShotView> kitViews();
QList<ShotView> shellViews();
QList<ShotView> lifecycleViews();
QList<ShotView> topologyViews();
QList<ShotView> permissionViews();
QList<ShotView> browserViews();
QList<ShotView> historyViews();
QList<ShotView> homeViews();
QList<ShotView> pairingViews();
QList<ShotView> homePanelViews();
QList<ShotView> libraryViews();
QList<ShotView> machineRowViews();
QList<ShotView> chooserViews();
