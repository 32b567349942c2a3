// The browser rows as a user sees them on the settings page (Chrome connected, paused or connecting beside Edge
// configured, in conflict or needing Node.js, with the hint line), the Edge connection-mode alert, the
// authorisation alert, the Chrome details alert and the extension install guide. States are set on the real
// controllers; no command runs.
#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "ShotView.h"
#include "settings/MachineSettingsController.h"
#include "shell/HalvixLauncher.h"

#include <QJsonDocument>

namespace {

// Keeps every timer and background check: nothing lands while the shot is taken.
class HeldScheduler final : public CheckScheduler {
public:
    void background(Work) override {}
    TimerId after(double, std::function<void()>) override { return 0; }
    TimerId every(double, std::function<void()>) override { return 0; }
    void cancel(TimerId) override {}
};

struct BrowserCase {
    const char* name;
    const char* description;
    TriState connected, enabled;
    bool waiting;
    const char* status;
    const char* feedback;
};

const BrowserCase kCases[] = {
    {"connected", "Chrome connected; Edge configured for the user's browser", true, true, false,
     R"({"chrome":{"configured":false},"edge":{"configured":true,"installed":true,"configurationAvailable":true,"mode":"existing","revision":"r1"}})",
     nullptr},
    {"paused", "Chrome connected but paused; Edge in a name conflict", true, false, false,
     R"({"edge":{"conflict":true,"installed":true,"revision":"r1"}})",
     "Chrome 扩展已连接但处于暂停状态，请在扩展工具栏中开启。"},
    {"connecting", "an install wait runs; Edge needs Node.js", std::nullopt, std::nullopt, true,
     R"({"chrome":{"configured":true,"revision":"c1"},"edge":{"installed":true,"runtimeAvailable":false,"revision":"r1"}})",
     "已拖放扩展，正在等待 Chrome 完成安装并连接。"},
};

HalvixLauncher* browserLauncher()
{
    LauncherEnvironment environment = shotEnvironment(QStringLiteral("browsers.ini"));
    environment.areas.machineSettings = [](LauncherHost& host) {
        PermissionControllerSeams seams;
        seams.scheduler = std::make_shared<HeldScheduler>();
        seams.openUrl = [](const QUrl&) { return true; };
        BrowserSeams browserSeams;
        browserSeams.scheduler = std::make_shared<HeldScheduler>();
        browserSeams.now = [] { return 0.0; };
        browserSeams.applicationFolders = [] { return QStringList(); };
        browserSeams.runningChrome = [] { return std::optional<QString>(); };
        browserSeams.openUrlWith = [](const QString&, const QString&) { return true; };
        return std::make_unique<MachineSettingsController>(host, std::move(seams), std::move(browserSeams));
    };
    auto* launcher = launchedShotLauncher(std::move(environment));
    launcher->openShellSettings();
    return launcher;
}

MachineSettingsController& settingsOf(HalvixLauncher* launcher)
{
    return static_cast<MachineSettingsController&>(launcher->machineSettings());
}

void apply(HalvixLauncher* launcher, const BrowserCase& look)
{
    MachineSettingsController& settings = settingsOf(launcher);
    ChromeExtensionConnection& chrome = settings.chromeExtension().connection();
    chrome.preparingChromeExtension = chrome.checkingChromeExtension = false;
    chrome.chromeExtensionPrepared = true;
    chrome.chromeExtensionConnected = look.connected;
    chrome.chromeExtensionEnabled = look.enabled;
    if (look.waiting)
        chrome.waitForChromeExtensionConnection();
    chrome.preparingChromeExtension = chrome.checkingChromeExtension = false;
    chrome.chromeExtensionFeedback =
        look.feedback ? std::optional<QString>(QString::fromUtf8(look.feedback)) : std::nullopt;
    BrowserConnectionsController& browsers = settings.browsers();
    browsers.checkingBrowserStatus = false;
    browsers.browserConnectionStatus = QJsonDocument::fromJson(look.status).object();
    browsers.showBrowserStatus();
}

// The page scrolled so the browser section is in view.
void scrollToBrowsers(HalvixLauncher* launcher)
{
    const SettingsPageControls& page = launcher->settingsControls();
    if (page.shellSettingsScroll && page.chromeConnectionRow)
        page.shellSettingsScroll->ensureWidgetVisible(page.browserStatusHint, 0, 220);
}

Shot pageShot(const BrowserCase& look)
{
    HalvixLauncher* launcher = browserLauncher();
    apply(launcher, look);
    return {launcher->window(), [launcher] { scrollToBrowsers(launcher); }, true};
}

Shot alertShot(const BrowserCase& look, std::function<void(MachineSettingsController&)> present)
{
    HalvixLauncher* launcher = browserLauncher();
    apply(launcher, look);
    return {launcher->window(), [launcher, present] {
                scrollToBrowsers(launcher);
                present(settingsOf(launcher));
            },
            true};
}

Shot guideShot()
{
    // The floating panel has rounded corners over whatever lies behind it: shown here on the page background.
    static QTemporaryDir folder;
    auto* canvas = new ShotCanvas;
    auto* column = new QVBoxLayout(canvas);
    column->setContentsMargins(24, 24, 24, 24);
    auto* guide = new ChromeExtensionInstallGuide(folder.path());
    guide->setParent(canvas, Qt::Widget);
    column->addWidget(guide);
    return {canvas, {}, false};
}

} // namespace

QList<ShotView> browserViews()
{
    QList<ShotView> views;
    for (const BrowserCase& look : kCases) {
        views.append({QStringLiteral("browsers-") + QString::fromLatin1(look.name),
                      QStringLiteral("settings page browser rows: ") + QString::fromUtf8(look.description),
                      [&look] { return pageShot(look); }});
    }
    views.append({QStringLiteral("browsers-edge-mode-alert"), QStringLiteral("choosing how Edge connects (configured: four answers)"),
                  [] { return alertShot(kCases[0], [](MachineSettingsController& s) { s.configureEdgeConnection(); }); }});
    views.append({QStringLiteral("browsers-authorization-alert"), QStringLiteral("the Edge authorisation steps with their two buttons"),
                  [] {
                      return alertShot(kCases[0], [](MachineSettingsController& s) {
                          s.showEdgeAuthorization();
                          s.browsers().openBrowserDebugSettings(1);
                      });
                  }});
    views.append({QStringLiteral("browsers-details-alert"), QStringLiteral("Chrome connection details with the old configuration still on"),
                  [] { return alertShot(kCases[2], [](MachineSettingsController& s) { s.chromeExtension().showChromeExtensionDetails(); }); }});
    views.append({QStringLiteral("browsers-install-guide"), QStringLiteral("the extension install guide (folder without its own icon)"),
                  guideShot});
    return views;
}
