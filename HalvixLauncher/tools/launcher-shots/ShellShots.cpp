// The main window as a user sees it: device and settings pages, the sidebar expanded and collapsed, paired and
// unpaired, and the sandbox client's title with its preview pairing card. The areas not built yet show their
// placeholders.
#include <QCoreApplication>
#include <QScrollArea>
#include <QSettings>
#include <QTemporaryDir>

#include "LauncherComposition.h"
#include "ShotView.h"
#include "relay/PlaceholderPairing.h"
#include "shell/HalvixLauncher.h"
#include "shell/PlaceholderAreas.h"

namespace {

struct ShellLook {
    bool sandbox = false;
    bool pairingPreview = false;
    bool settings = false;
    bool collapsed = false;
    std::optional<bool> paired;
    bool wholeDocument = false;
};

Shot shellShot(const ShellLook& look)
{
    // Each delegate lives as long as the tool: its window is rendered and closed by the caller.
    static QTemporaryDir defaultsDir;
    LauncherEnvironment environment;
    environment.areas = standardLauncherAreas();
    environment.flavour.sandboxClient = look.sandbox;
    environment.flavour.installedVersion = QStringLiteral("1.4.2");
    if (look.pairingPreview)
        environment.flavour.environment.insert(QStringLiteral("HALVIX_PAIRING_PREVIEW"), QStringLiteral("1"));
    // No backend runs here: the pairing card stays hidden so that the pages show.
    environment.areas.pairing = [](LauncherHost&) { return std::make_unique<PlaceholderPairing>(); };
    environment.visibleScreenFrame = [] { return std::optional<QRectF>(QRectF(0, 0, 1440, 900)); };
    environment.defaults = std::make_shared<QSettings>(defaultsDir.filePath(QStringLiteral("shots.ini")), QSettings::IniFormat);
    auto* launcher = new HalvixLauncher(std::move(environment));
    launcher->applicationDidFinishLaunching();
    // The launch's queued steps run before the user can do anything.
    QCoreApplication::processEvents();
    if (look.settings)
        launcher->openShellSettings();
    if (look.collapsed)
        launcher->toggleSidebar();
    if (auto* sidebar = launcher->sidebarView(); sidebar && look.paired) {
        sidebar->paired = look.paired;
        sidebar->accountLabel = *look.paired ? std::optional<QString>(QStringLiteral("lin.wei@example.com")) : std::nullopt;
        sidebar->updateAccount();
    }
    ShellWindow* window = launcher->window();
    if (look.wholeDocument) {
        const SettingsPageControls& controls = launcher->settingsControls();
        const int documentHeight = controls.shellSettingsScroll->widget()->sizeHint().height();
        window->resize(window->width(), 38 + documentHeight);
    }
    return {window, {}, true};
}

} // namespace

QList<ShotView> shellViews()
{
    return {
        {QStringLiteral("shell-device"), QStringLiteral("main window 920x760, device page, account not yet known"),
         [] { return shellShot({}); }},
        {QStringLiteral("shell-unpaired"), QStringLiteral("main window, device page, unpaired account"),
         [] { return shellShot({.paired = false}); }},
        {QStringLiteral("shell-settings"), QStringLiteral("main window, settings page current, paired account"),
         [] { return shellShot({.settings = true, .paired = true}); }},
        {QStringLiteral("shell-settings-document"), QStringLiteral("the whole settings page, unscrolled"),
         [] { return shellShot({.settings = true, .paired = true, .wholeDocument = true}); }},
        {QStringLiteral("shell-collapsed"), QStringLiteral("main window with the sidebar collapsed, unpaired"),
         [] { return shellShot({.settings = true, .collapsed = true, .paired = false}); }},
        {QStringLiteral("shell-sandbox"), QStringLiteral("sandbox client: its title, version and preview pairing card"),
         [] { return shellShot({.sandbox = true, .pairingPreview = true}); }},
    };
}
