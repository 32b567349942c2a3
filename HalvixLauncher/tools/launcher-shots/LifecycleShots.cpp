// The backend lifecycle as a user sees it: the settings page in each background state (restart label, status
// line, sidebar dot), the badge and the flight home's background text side by side, the update status lines,
// the restart and uninstall dialogs, and the update question in its own application-modal window. The states are
// set on the real lifecycle controller; no backend runs.
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "ShotView.h"
#include "kit/Badge.h"
#include "kit/KitFont.h"
#include "kit/KitLabel.h"
#include "kit/core/FlightTheme.h"
#include "LauncherComposition.h"
#include "shell/HalvixLauncher.h"
#include "relay/PlaceholderPairing.h"
#include "shell/PlaceholderAreas.h"
#include "shell/LifecycleController.h"
#include "shell/SettingsPage.h"
#include "shell/ShellViews.h"
#include "shell/core/BackgroundStatus.h"
#include "shell/core/LifecycleTexts.h"

namespace {

struct BackgroundCase {
    const char* name;
    const char* description;
    bool checking = false;
    bool timedOut = false;
    bool pending = false;
    std::optional<QString> state;
    // The status line after the answer, when it sets one.
    QString status;
};

const BackgroundCase kBackgroundCases[] = {
    {"checking", "a status check under way", true, false, false, std::nullopt, {}},
    {"unfinished", "the check outlived its watchdog", true, true, false, std::nullopt, {}},
    {"pending", "the backend reports an operation in progress", false, false, true, BackgroundState::running, {}},
    {"running", "the service runs", false, false, false, BackgroundState::running, {}},
    {"stopped", "the service is stopped: the restart button reads 启动", false, false, false, BackgroundState::stopped, {}},
    {"unconfirmed", "the last quit was not confirmed", false, false, false, BackgroundState::unconfirmed,
     QStringLiteral("上次退出的后台状态未确认，请检查当前连接。（APP_CONTROL_UNCONFIRMED）")},
};

HalvixLauncher* settingsLauncher()
{
    // Each delegate lives as long as the tool: its window is rendered and closed by the caller.
    static QTemporaryDir defaultsDir;
    LauncherEnvironment environment;
    environment.areas = standardLauncherAreas();
    environment.flavour.installedVersion = QStringLiteral("1.4.2");
    // No backend runs here: the pairing card stays hidden so that the pages show.
    environment.areas.pairing = [](LauncherHost&) { return std::make_unique<PlaceholderPairing>(); };
    environment.visibleScreenFrame = [] { return std::optional<QRectF>(QRectF(0, 0, 1440, 900)); };
    environment.defaults = std::make_shared<QSettings>(defaultsDir.filePath(QStringLiteral("lifecycle.ini")), QSettings::IniFormat);
    auto* launcher = launchedShotLauncher(std::move(environment));
    launcher->openShellSettings();
    return launcher;
}

LifecycleController& lifecycleOf(HalvixLauncher* launcher)
{
    return static_cast<LifecycleController&>(launcher->lifecycle());
}

void scrollToFooter(HalvixLauncher* launcher)
{
    QScrollBar* bar = launcher->settingsControls().shellSettingsScroll->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void showBackground(HalvixLauncher* launcher, const BackgroundCase& look)
{
    LifecycleController& lifecycle = lifecycleOf(launcher);
    lifecycle.checkingBackground = look.checking;
    lifecycle.backgroundCheckTimedOut = look.timedOut;
    lifecycle.backgroundOperationPending = look.pending;
    lifecycle.backgroundState = look.state;
    lifecycle.updateBackgroundBadge();
    const SettingsPageControls& controls = launcher->settingsControls();
    controls.restartButton->setLabel(restartLabel(look.state));
    if (!look.status.isEmpty())
        controls.updateStatus->setText(look.status);
}

Shot backgroundShot(const BackgroundCase& look)
{
    HalvixLauncher* launcher = settingsLauncher();
    showBackground(launcher, look);
    return {launcher->window(), [launcher] { scrollToFooter(launcher); }, true};
}

// The detached badge, the flight home's background text and the sidebar dot of every state, as rows.
Shot badgeGallery()
{
    auto* canvas = new ShotCanvas;
    auto* column = new QVBoxLayout(canvas);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);
    for (const BackgroundCase& look : kBackgroundCases) {
        const BackgroundLook shown = backgroundLook(look.checking, look.timedOut, look.pending, look.state);
        auto* row = new QHBoxLayout;
        row->setSpacing(16);
        QWidget* name = caption(QString::fromLatin1(look.name));
        name->setFixedWidth(96);
        row->addWidget(name);
        auto* badge = new Badge;
        badge->setText(shown.badgeText);
        badge->setDot(shown.badgeDot);
        row->addWidget(badge);
        auto* dot = new ShellBox(shown.sidebarDot, 4);
        dot->setFixedSize(8, 8);
        row->addWidget(dot, 0, Qt::AlignVCenter);
        auto* flight = new KitLabel(shown.flightStatus);
        flight->setFont(kitFont(12, KitWeight::regular));
        flight->setTextColor(FlightTheme::text3);
        row->addWidget(flight);
        row->addStretch(1);
        column->addLayout(row);
    }
    return {canvas, {}, false};
}

struct UpdateCase {
    const char* name;
    const char* description;
    bool busy;
    QString label;
    QString status;
};

const UpdateCase kUpdateCases[] = {
    {"downloading", "the download step runs: buttons disabled", true, QStringLiteral("正在下载…"),
     QStringLiteral("正在下载并校验 2.0.0，请保持窗口打开…")},
    {"latest", "the check found nothing newer", false, QStringLiteral("检查更新"),
     QStringLiteral("当前已是正式渠道最新版本（1.4.2）。")},
    {"failed", "the install step failed with an unknown code", false, QStringLiteral("检查更新"),
     updateErrorLine(QStringLiteral("UPDATE_FAILED"), true)},
    {"reopen", "the new version's identity was not confirmed", false, QStringLiteral("检查更新"),
     QStringLiteral("后台已更新；新版窗口身份未确认，请从 Applications 重新打开 Halvix。")},
};

Shot updateShot(const UpdateCase& look)
{
    HalvixLauncher* launcher = settingsLauncher();
    showBackground(launcher, kBackgroundCases[3]);
    launcher->setOperating(look.busy);
    const SettingsPageControls& controls = launcher->settingsControls();
    controls.updateButton->setLabel(look.label);
    controls.updateStatus->setText(look.status);
    return {launcher->window(), [launcher] { scrollToFooter(launcher); }, true};
}

// 检查更新 clicked with the page scrolled just far enough to show the button at its lower edge: the check's
// answer, written where the lifecycle writes it, has brought the status line below the button into view.
Shot updateOutcomeShot()
{
    HalvixLauncher* launcher = settingsLauncher();
    showBackground(launcher, kBackgroundCases[3]);
    return {launcher->window(),
            [launcher] {
                const SettingsPageControls& controls = launcher->settingsControls();
                QScrollArea* scroll = controls.shellSettingsScroll;
                const QWidget* button = controls.updateButton;
                const int buttonBottom = button->mapTo(scroll->widget(), QPoint(0, button->height())).y();
                scroll->verticalScrollBar()->setValue(buttonBottom + 4 - scroll->viewport()->height());
                setSettingsStatusLine(&controls, QStringLiteral("当前已是正式渠道最新版本（1.4.2）。"), true);
            },
            true};
}

Shot dialogShot(std::function<void(LifecycleController&)> present)
{
    HalvixLauncher* launcher = settingsLauncher();
    showBackground(launcher, kBackgroundCases[3]);
    return {launcher->window(), [launcher, present] { present(lifecycleOf(launcher)); }, true};
}

// The update question once the download is verified. It is a window of its own over the main window; it is
// laid over it where it opened, as the user sees it.
Shot updateAlertShot()
{
    HalvixLauncher* launcher = settingsLauncher();
    showBackground(launcher, kBackgroundCases[3]);
    launcher->setOperating(true);
    const SettingsPageControls& controls = launcher->settingsControls();
    controls.updateButton->setLabel(QStringLiteral("正在下载…"));
    controls.updateStatus->setText(QStringLiteral("正在下载并校验 2.0.0，请保持窗口打开…"));
    QWidget* window = launcher->window();
    return {window,
            [launcher, window] {
                scrollToFooter(launcher);
                LifecycleController& lifecycle = lifecycleOf(launcher);
                lifecycle.confirmDownloadedUpdate(QStringLiteral("/var/tmp/halvix-package"), QStringLiteral("2.0.0"));
                QWidget* alert = lifecycle.updateAlert();
                auto* picture = new QLabel(window);
                picture->setPixmap(alert->grab());
                picture->setGeometry(QRect(alert->pos() - window->pos(), alert->size()));
                picture->show();
                picture->raise();
            },
            true};
}

} // namespace

QList<ShotView> lifecycleViews()
{
    QList<ShotView> views;
    for (const BackgroundCase& look : kBackgroundCases) {
        views.append({QStringLiteral("lifecycle-background-") + QString::fromLatin1(look.name),
                      QStringLiteral("settings page footer and sidebar: ") + QString::fromUtf8(look.description),
                      [&look] { return backgroundShot(look); }});
    }
    views.append({QStringLiteral("lifecycle-badges"),
                  QStringLiteral("background badge, sidebar dot and flight-home text in every state"), badgeGallery});
    for (const UpdateCase& look : kUpdateCases) {
        views.append({QStringLiteral("lifecycle-update-") + QString::fromLatin1(look.name),
                      QStringLiteral("update status line: ") + QString::fromUtf8(look.description),
                      [&look] { return updateShot(look); }});
    }
    views.append({QStringLiteral("lifecycle-update-outcome"),
                  QStringLiteral("检查更新 clicked at the page's lower edge: the check's outcome line brought into view"),
                  updateOutcomeShot});
    views.append({QStringLiteral("lifecycle-update-alert"),
                  QStringLiteral("the update question (立即更新 / 稍后) in its own window over the main window"),
                  updateAlertShot});
    views.append({QStringLiteral("lifecycle-restart-dialog"),
                  QStringLiteral("restart with two requests and one App session in progress"),
                  [] { return dialogShot([](LifecycleController& c) { c.askToInterrupt(QStringLiteral("restart"), 2, 1); }); }});
    views.append({QStringLiteral("lifecycle-restart-dialog-busy"), QStringLiteral("restart while busy without counts"),
                  [] { return dialogShot([](LifecycleController& c) { c.askToInterrupt(QStringLiteral("restart"), 0, 0); }); }});
    views.append({QStringLiteral("lifecycle-uninstall-dialog"), QStringLiteral("the uninstall confirmation"),
                  [] { return dialogShot([](LifecycleController& c) { c.uninstallConnection(); }); }});
    views.append({QStringLiteral("lifecycle-uninstall-done"), QStringLiteral("the connection was cleaned"),
                  [] {
                      return dialogShot([](LifecycleController& c) {
                          c.takeUninstallAnswer(0, QJsonObject{{"cleaned", true}}, QString());
                      });
                  }});
    return views;
}
