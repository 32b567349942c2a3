// The redaction row and detail page, the Xcode and mobile rows, and the Xcode and device dialogs as a user sees
// them. States are set on the real controllers once the launch's own reads (which find no backend here) ended.
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QScrollArea>

#include "ShotView.h"
#include "kit/SheetHost.h"
#include "settings/MachineSettingsController.h"
#include "shell/HalvixLauncher.h"
#include "shell/LifecycleController.h"

namespace {

MachineSettingsController& settingsOf(HalvixLauncher* launcher)
{
    return static_cast<MachineSettingsController&>(launcher->machineSettings());
}

HalvixLauncher* rowsLauncher()
{
    HalvixLauncher* launcher = heldSettingsLauncher(QStringLiteral("rows.ini"));
    // The launch's reads fail without a backend; let them end before a state is set.
    MachineSettingsController& settings = settingsOf(launcher);
    auto& lifecycle = static_cast<LifecycleController&>(launcher->lifecycle());
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired() && (settings.toolPrivacy().state().checkingToolPrivacy ||
                                      settings.mobileDevices().status().checking || lifecycle.checkingBackground))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    launcher->openShellSettings();
    return launcher;
}

QJsonObject json(const char* text) { return QJsonDocument::fromJson(text).object(); }

const PrivacyCategories kAllOn{{"passwords", true}, {"tokens", true}, {"apiKeys", true}, {"privateKeys", true}};

struct PrivacyCase {
    const char* name;
    const char* description;
    std::function<void(ToolPrivacyFlow&, LifecycleController&)> set;
};

void backgroundRunning(LifecycleController& lifecycle, std::optional<bool> active, std::optional<PrivacyCategories> loaded)
{
    lifecycle.backgroundState = QStringLiteral("running");
    lifecycle.capabilities.toolPrivacySupported = true;
    lifecycle.capabilities.toolPrivacyActive = active;
    lifecycle.capabilities.toolPrivacyActiveCategories = loaded;
}

const PrivacyCase kPrivacyCases[] = {
    {"checking", "the first read at launch", [](ToolPrivacyFlow& f, LifecycleController&) { f.checkingToolPrivacy = true; }},
    {"in-effect", "on and loaded by the running backend",
     [](ToolPrivacyFlow& f, LifecycleController& l) {
         f.toolPrivacyEnabled = true;
         f.toolPrivacyCategories = kAllOn;
         backgroundRunning(l, true, kAllOn);
     }},
    {"rules-pending", "on, the backend loaded other categories",
     [](ToolPrivacyFlow& f, LifecycleController& l) {
         f.toolPrivacyEnabled = true;
         f.toolPrivacyCategories = kAllOn;
         PrivacyCategories older = kAllOn;
         older["tokens"] = false;
         backgroundRunning(l, true, older);
     }},
    {"stopped", "set on while the backend is stopped",
     [](ToolPrivacyFlow& f, LifecycleController& l) {
         f.toolPrivacyEnabled = true;
         f.toolPrivacyCategories = kAllOn;
         l.backgroundState = QStringLiteral("stopped");
     }},
};

void applyPrivacy(HalvixLauncher* launcher, const PrivacyCase& look)
{
    MachineSettingsController& settings = settingsOf(launcher);
    auto& lifecycle = static_cast<LifecycleController&>(launcher->lifecycle());
    look.set(settings.toolPrivacy().state(), lifecycle);
    settings.updatePermissionHint();
}

Shot privacyRowShot(const PrivacyCase& look)
{
    HalvixLauncher* launcher = rowsLauncher();
    applyPrivacy(launcher, look);
    return {launcher->window(), [launcher, &look] { applyPrivacy(launcher, look); }, true};
}

Shot privacyPageShot()
{
    HalvixLauncher* launcher = rowsLauncher();
    return {launcher->window(),
            [launcher] {
                MachineSettingsController& settings = settingsOf(launcher);
                launcher->showToolPrivacyPage();
                ToolPrivacyFlow& flow = settings.toolPrivacy().state();
                flow.toolPrivacyEnabled = true;
                flow.toolPrivacyCategories = PrivacyCategories{{"passwords", true}, {"tokens", true}, {"apiKeys", false},
                                                               {"privateKeys", true}};
                backgroundRunning(static_cast<LifecycleController&>(launcher->lifecycle()), true, kAllOn);
                settings.updatePermissionHint();
                settings.toolPrivacy().showToolPrivacyFeedback(
                    QStringLiteral("脱敏设置已被其他窗口更改，本次没有覆盖。请查看最新状态后重新选择。"), true);
            },
            true};
}

const char kInventory[] = R"J({"ios":{"xcodeVersion":"Xcode 16.2","xcodeBridge":true,"inventoryAvailable":true,
    "developerDirectory":"/Applications/Xcode.app/Contents/Developer","availableIOSVersions":["17.5","18.2"],
    "devices":[{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","name":"iPhone 16 Pro","state":"Booted","version":"18.2"},
               {"id":"1E2D3C4B-0000-4000-8000-0000009A7F31","name":"iPad Air","state":"Shutdown","version":"17.5"}]},
  "android":{"adb":true,"androidCli":true,"emulator":true,"avds":["Pixel_8_API_35","Pixel_Tablet"],
    "avdVersions":{"Pixel_8_API_35":"Android 15"},"runningEmulators":[{"state":"offline"}],
    "androidCliPath":"/opt/android/cli","emulatorVersion":"Android emulator version 35.2.10.0 (build_id 12414864)"}})J";

struct MobileCase {
    const char* name;
    const char* description;
    std::function<void(MobileDevicesController&)> set;
};

const MobileCase kMobileCases[] = {
    {"paused", "all three views switched off",
     [](MobileDevicesController& m) {
         for (const QString& key : mobileItemKeys())
             m.mobileViewerEnabled[key] = false;
     }},
    {"checking", "the first read under way", [](MobileDevicesController& m) { m.status().checking = true; }},
    {"booted", "a simulator booted, an Android device offline, authorisation asked",
     [](MobileDevicesController& m) {
         m.status().mobileStatus = MobileStatus::read(json(kInventory));
         m.status().observedAt = monotonicSeconds();  // a dialog reuses it
         m.xcodePermissionRequested = true;
     }},
    {"waking", "an iOS wake running while Android stays usable",
     [](MobileDevicesController& m) {
         m.status().mobileStatus = MobileStatus::read(json(kInventory));
         m.mobileWakeInProgress.insert(QStringLiteral("ios"));
     }},
};

Shot mobileShot(const MobileCase& look, std::function<void(MobileDevicesController&)> present = {})
{
    HalvixLauncher* launcher = rowsLauncher();
    return {launcher->window(),
            [launcher, &look, present] {
                MobileDevicesController& mobile = settingsOf(launcher).mobileDevices();
                look.set(mobile);
                mobile.showMobileStatus();
                const SettingsPageControls& page = launcher->settingsControls();
                page.shellSettingsScroll->ensureWidgetVisible(page.mobileStatusHint, 0, 40);
                if (present)
                    present(mobile);
            },
            true};
}

} // namespace

QList<ShotView> machineRowViews()
{
    QList<ShotView> views;
    for (const PrivacyCase& look : kPrivacyCases) {
        views.append({QStringLiteral("redaction-row-") + QString::fromLatin1(look.name),
                      QStringLiteral("settings page redaction row: ") + QString::fromUtf8(look.description),
                      [&look] { return privacyRowShot(look); }});
    }
    views.append({QStringLiteral("redaction-page"), QStringLiteral("the redaction detail page with a warning feedback"),
                  privacyPageShot});
    for (const MobileCase& look : kMobileCases) {
        views.append({QStringLiteral("mobile-rows-") + QString::fromLatin1(look.name),
                      QStringLiteral("settings page Xcode and mobile rows: ") + QString::fromUtf8(look.description),
                      [&look] { return mobileShot(look); }});
    }
    views.append({QStringLiteral("mobile-xcode-dialog"), QStringLiteral("the Xcode dialog"), [] {
                      return mobileShot(kMobileCases[2], [](MobileDevicesController& m) { m.showXcodeDetails(); });
                  }});
    views.append({QStringLiteral("mobile-device-dialog"), QStringLiteral("the iOS device dialog with its pop-up"), [] {
                      return mobileShot(kMobileCases[2], [](MobileDevicesController& m) { m.showSimulatorDetails("ios"); });
                  }});
    views.append({QStringLiteral("mobile-device-dialog-keyboard"),
                  QStringLiteral("the iOS device dialog from the keyboard: a device chosen with Down, the pop-up's focus ring"), [] {
                      return mobileShot(kMobileCases[2], [](MobileDevicesController& m) {
                          m.showSimulatorDetails("ios");
                          for (QWidget* window : QApplication::topLevelWidgets()) {
                              QWidget* sheet = SheetHost::attachedSheet(window);
                              if (auto* popUp = sheet ? sheet->findChild<QComboBox*>(QStringLiteral("devicePopUp")) : nullptr) {
                                  popUp->setFocus(Qt::TabFocusReason);
                                  pressKey(popUp, Qt::Key_Down);
                              }
                          }
                      });
                  }});
    views.append({QStringLiteral("mobile-device-dialog-empty"), QStringLiteral("the Android dialog without devices"), [] {
                      return mobileShot(kMobileCases[1], [](MobileDevicesController& m) {
                          m.status().checking = false;
                          m.status().observedAt = monotonicSeconds();
                          m.showMobileStatus();
                          m.showSimulatorDetails("android");
                      });
                  }});
    return views;
}
