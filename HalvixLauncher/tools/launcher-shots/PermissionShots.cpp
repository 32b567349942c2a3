// The permission section as a user sees it: the settings page's rows, switches and status line in four states
// (first check, recheck with earlier results, all passed, the desktop host denied Screen Recording), the
// readiness block of each, the help and capability dialogs and both drag guide modes. States are set on the real
// controllers; no check runs.
#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "ShotView.h"
#include "kit/KitFont.h"
#include "kit/KitLabel.h"
#include "kit/SegmentBars.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/Palette.h"
#include "kit/core/SystemColors.h"
#include "settings/MachineSettingsController.h"
#include "settings/PermissionGuides.h"
#include "shell/HalvixLauncher.h"
#include "shell/PlaceholderAreas.h"
#include "shell/LifecycleController.h"
#include "shell/SettingsPage.h"

namespace {

struct PermissionCase {
    const char* name;
    const char* description;
    std::function<void(PermissionChecks&, LifecycleController&)> set;
};

const PermissionMap kGranted{{"accessibility", true}, {"screenCapture", true}};

void settled(LifecycleController& lifecycle, bool desktop, bool commands)
{
    lifecycle.checkingBackground = false;
    lifecycle.backgroundState = QStringLiteral("running");
    lifecycle.capabilities.desktopCapability = desktop;
    lifecycle.capabilities.commandsCapability = commands;
}

const PermissionCase kCases[] = {
    {"checking", "the first check at launch: everything reads as being checked",
     [](PermissionChecks& c, LifecycleController& l) {
         c.checkingApplicationPermissions = c.checkingPermissions = c.checkingDocuments = true;
         l.checkingBackground = true;
     }},
    {"rechecking", "a recheck with earlier results: rows keep their values, the button reads 刷新中…",
     [](PermissionChecks& c, LifecycleController& l) {
         settled(l, true, false);
         c.applicationPermissions = c.desktopPermissions = kGranted;
         c.documentsGranted = true;
         c.checkingPermissions = c.checkingDocuments = true;
         l.checkingBackground = true;
     }},
    {"all-passed", "all granted, both capabilities on: 5/5",
     [](PermissionChecks& c, LifecycleController& l) {
         settled(l, true, true);
         c.applicationPermissions = c.desktopPermissions = kGranted;
         c.documentsGranted = true;
     }},
    {"host-denied", "the launcher granted, the desktop host denied Screen Recording, Documents refused",
     [](PermissionChecks& c, LifecycleController& l) {
         settled(l, true, false);
         c.applicationPermissions = kGranted;
         c.desktopPermissions = {{"accessibility", true}, {"screenCapture", false}};
         c.documentsGranted = false;
     }},
};

HalvixLauncher* permissionLauncher()
{
    HalvixLauncher* launcher = heldSettingsLauncher(QStringLiteral("permissions.ini"));
    launcher->openShellSettings();
    return launcher;
}

PermissionsController& permissionsOf(HalvixLauncher* launcher)
{
    return static_cast<MachineSettingsController&>(launcher->machineSettings()).permissions();
}

void apply(HalvixLauncher* launcher, const PermissionCase& look)
{
    PermissionsController& permissions = permissionsOf(launcher);
    auto& lifecycle = static_cast<LifecycleController&>(launcher->lifecycle());
    // The launch's own checks are held: only what the case sets is running.
    PermissionChecks& checks = permissions.permissionChecks();
    checks.checkingApplicationPermissions = checks.checkingPermissions = checks.checkingDocuments = false;
    look.set(checks, lifecycle);
    const bool pending = permissions.permissionChecks().checkingPermissions;
    launcher->machineSettings().showPermissions(std::nullopt, pending);
    permissions.renderDocuments(permissions.permissionChecks().checkingDocuments);
    permissions.updatePermissionHint();
}

Shot pageShot(const PermissionCase& look)
{
    HalvixLauncher* launcher = permissionLauncher();
    apply(launcher, look);
    return {launcher->window(), {}, true};
}

// The readiness block of every state: title, meter and count, as the settings code sets them.
Shot readinessGallery()
{
    auto* canvas = new ShotCanvas;
    auto* column = new QVBoxLayout(canvas);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);
    for (const PermissionCase& look : kCases) {
        HalvixLauncher* launcher = permissionLauncher();
        apply(launcher, look);
        const ShellStatusViews& views = launcher->statusViews();
        auto* row = new QHBoxLayout;
        row->setSpacing(14);
        QWidget* name = caption(QString::fromLatin1(look.name));
        name->setFixedWidth(96);
        row->addWidget(name);
        auto* title = new KitLabel(views.readinessTitle->text());
        title->setFont(kitFont(12, KitWeight::regular));
        title->setTextColor(FlightTheme::text2);
        title->setFixedWidth(130);
        row->addWidget(title);
        auto* meter = new ReadinessMeter;
        meter->setTotal(5);
        meter->setValue(views.readinessMeter->value());
        meter->setFixedWidth(160);
        row->addWidget(meter, 0, Qt::AlignVCenter);
        auto* count = new KitLabel(views.readinessCount->text());
        count->setFont(FlightTheme::mono(12, KitWeight::regular));
        count->setTextColor(views.readinessCount->text() == QLatin1String("5/5") ? Palette::signalInk
                                                                                  : SystemColors::secondaryLabel);
        row->addWidget(count);
        row->addStretch(1);
        column->addLayout(row);
        launcher->window()->close();
    }
    return {canvas, {}, false};
}

// 检查并关闭 answered while the page was at its top: desktop control reads off and the answer, written where the
// switching writes it, has brought the status line into view.
Shot switchOutcomeShot()
{
    HalvixLauncher* launcher = permissionLauncher();
    apply(launcher, kCases[2]);
    auto& lifecycle = static_cast<LifecycleController&>(launcher->lifecycle());
    lifecycle.capabilities.desktopCapability = false;
    permissionsOf(launcher).updatePermissionHint();
    return {launcher->window(),
            [launcher] {
                setSettingsStatusLine(&launcher->settingsControls(), QStringLiteral("桌面控制已关闭；正在复查后台状态。"), true);
            },
            true};
}

Shot dialogShot(std::function<void(PermissionsController&)> present)
{
    HalvixLauncher* launcher = permissionLauncher();
    apply(launcher, kCases[3]);
    return {launcher->window(), [launcher, present] { present(permissionsOf(launcher)); }, true};
}

Shot guideShot(PermissionGuideMode mode, const QString& text)
{
    // The floating panel has rounded corners over whatever lies behind it: shown here on the page background.
    auto* canvas = new ShotCanvas;
    auto* column = new QVBoxLayout(canvas);
    column->setContentsMargins(24, 24, 24, 24);
    auto* guide = new PermissionDragGuide(QStringLiteral("/Applications/Halvix.app"), mode, text,
                                          [] { return std::optional<GuideRect>(); });
    guide->setParent(canvas, Qt::Widget);
    column->addWidget(guide);
    return {canvas, [guide] { guide->dragView()->setAttention(true); }, false};
}

} // namespace

HalvixLauncher* heldSettingsLauncher(const QString& defaultsName)
{
    LauncherEnvironment environment = shotEnvironment(defaultsName);
    environment.areas.machineSettings = [](LauncherHost& host) {
        PermissionControllerSeams seams;
        seams.scheduler = std::make_shared<HeldScheduler>();
        seams.openUrl = [](const QUrl&) { return true; };
        return std::make_unique<MachineSettingsController>(host, std::move(seams));
    };
    auto* launcher = launchedShotLauncher(std::move(environment));
    return launcher;
}

QList<ShotView> permissionViews()
{
    QList<ShotView> views;
    for (const PermissionCase& look : kCases) {
        views.append({QStringLiteral("permissions-") + QString::fromLatin1(look.name),
                      QStringLiteral("settings page permission rows: ") + QString::fromUtf8(look.description),
                      [&look] { return pageShot(look); }});
    }
    views.append({QStringLiteral("permissions-readiness"), QStringLiteral("readiness title, meter and count in each state"),
                  readinessGallery});
    views.append({QStringLiteral("permissions-help-dialog"), QStringLiteral("the activation help dialog"),
                  [] { return dialogShot([](PermissionsController& p) { p.showPermissionActivationHelp(); }); }});
    views.append({QStringLiteral("permissions-enable-dialog"), QStringLiteral("asking to switch command execution on"),
                  [] { return dialogShot([](PermissionsController& p) { p.enableCommandsCapability(); }); }});
    views.append({QStringLiteral("permissions-disable-dialog"), QStringLiteral("asking to switch desktop control off"),
                  [] { return dialogShot([](PermissionsController& p) { p.disableCapability(QStringLiteral("desktop")); }); }});
    views.append({QStringLiteral("permissions-switch-outcome"),
                  QStringLiteral("desktop control switched off from the page's top: its outcome line brought into view"),
                  switchOutcomeShot});
    views.append({QStringLiteral("permissions-guide-drag"), QStringLiteral("drag guide for the Accessibility list"),
                  [] { return guideShot(PermissionGuideMode::drag, QStringLiteral("辅助功能")); }});
    views.append({QStringLiteral("permissions-guide-hint"), QStringLiteral("hint guide for the Documents folder"),
                  [] { return guideShot(PermissionGuideMode::hint, QStringLiteral("展开 Halvix，开启文稿文件夹访问权限。")); }});
    return views;
}
