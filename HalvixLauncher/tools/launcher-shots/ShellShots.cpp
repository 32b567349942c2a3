// The main window as a user sees it: device and settings pages, the sidebar expanded and collapsed, paired and
// unpaired, the sandbox client's title with its preview pairing card, and the main menu opened from the
// title. The areas not built yet show their placeholders.
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QWheelEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QSettings>
#include <QTemporaryDir>

#include "LauncherComposition.h"
#include "ShotView.h"
#include "kit/ActionButton.h"
#include "kit/CompactSwitch.h"
#include "kit/KitFocusRing.h"
#include "kit/LinkButton.h"
#include "kit/WrappingLabel.h"
#include "relay/PlaceholderPairing.h"
#include "shell/HalvixLauncher.h"
#include "shell/PlaceholderAreas.h"
#include "shell/ShellWindow.h"

namespace {

struct ShellLook {
    bool sandbox = false;
    bool pairingPreview = false;
    bool settings = false;
    bool collapsed = false;
    std::optional<bool> paired;
    bool wholeDocument = false;
    bool mainMenu = false;
    // The main menu opened by keys (its first item highlighted) rather than by a click.
    bool menuByKeys = false;
    bool hoverAfterWheel = false;
    // Tab from the page until this control (by its accessible name, or a button's title) has the keyboard.
    QString keyboardOn;
    QSize size;
};

// Presses Tab from the shown page until the control named or titled `name` has the keyboard (its ring drawn). No
// backend runs here: a switch is set on and usable as the capability check leaves it.
void tabTo(ShellWindow* window, const QString& name)
{
    // Becoming active reruns the checks, which set the switches as far as they know: the shot's state comes after.
    QApplication::setActiveWindow(window);
    QCoreApplication::processEvents();
    for (auto* toggle : window->findChildren<CompactSwitch*>()) {
        if (toggle->accessibleName() == name) {
            toggle->setEnabled(true);
            toggle->setChecked(true);
        }
    }
    window->focusShownPage();
    for (int press = 0; press < 80; ++press) {
        QWidget* focus = QApplication::focusWidget();
        const auto* button = qobject_cast<QAbstractButton*>(focus);
        if (focus && (focus->accessibleName() == name || (button && button->text() == name)))
            return;
        pressKey(focus ? focus : window, Qt::Key_Tab);
    }
}

// The settings header as the pairing controller writes it for a paired account (no backend runs here).
void showPairedHeader(const SettingsPageControls& controls)
{
    controls.pairingButton->hide();
    controls.pairingDetail->setText(QStringLiteral("已配对 ·"));
    controls.pairingAccountLink->setText(QStringLiteral("lin.wei@example.com"));
    controls.pairingAccountLink->show();
}

// The pointer rests on the 辅助功能 row and one notch of the wheel moves the rows up under it, as a person's hand
// does it: the hover tint goes with the pointer to the row now under it. (The offscreen screen is 800 x 600 and
// moves its pointer itself; the point is on that screen.)
void hoverThenTurnTheWheel(const SettingsPageControls& controls)
{
    QWidget* row = controls.accessibilityButton;
    const QPoint global = row->mapToGlobal(QPoint(100, row->height() / 2));
    QCursor::setPos(global);
    QCoreApplication::processEvents();
    QWidget* viewport = controls.shellSettingsScroll->viewport();
    QWheelEvent wheel(QPointF(viewport->mapFromGlobal(global)), QPointF(global), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &wheel);
    QCoreApplication::processEvents();
}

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
    auto* launcher = launchedShotLauncher(std::move(environment));
    if (look.settings)
        launcher->openShellSettings();
    if (look.collapsed)
        launcher->toggleSidebar();
    if (auto* sidebar = launcher->sidebarView(); sidebar && look.paired) {
        sidebar->paired = look.paired;
        sidebar->accountLabel = *look.paired ? std::optional<QString>(QStringLiteral("lin.wei@example.com")) : std::nullopt;
        sidebar->updateAccount();
        // The title strip's account button, as the pairing controller sets it: the account while paired, else hidden.
        if (QAbstractButton* account = launcher->statusViews().pairingAccountButton) {
            account->setText(QStringLiteral("lin.wei@example.com"));
            account->setVisible(*look.paired);
        }
    }
    ShellWindow* window = launcher->window();
    if (look.settings && look.paired == true)
        showPairedHeader(launcher->settingsControls());
    if (look.mainMenu)
        return {window, [launcher, window, byKeys = look.menuByKeys] {
                    KitFocusRing::setKeyboardInUse(byKeys);
                    layMenuOver(window, launcher->openMainMenu());
                }, true};
    if (look.hoverAfterWheel)
        return {window, [launcher] { hoverThenTurnTheWheel(launcher->settingsControls()); }, true, true};
    if (look.size.isValid())
        window->resize(look.size);
    if (!look.keyboardOn.isEmpty())
        return {window, [window, name = look.keyboardOn] { tabTo(window, name); }, true};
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
        {QStringLiteral("shell-settings"),
         QStringLiteral("main window, settings page current, paired account (its header: 已配对 · and the account link)"),
         [] { return shellShot({.settings = true, .paired = true}); }},
        {QStringLiteral("shell-settings-document"), QStringLiteral("the whole settings page, unscrolled"),
         [] { return shellShot({.settings = true, .paired = true, .wholeDocument = true}); }},
        {QStringLiteral("shell-settings-hover-wheel"),
         QStringLiteral("settings page: the pointer rested on 辅助功能, one notch of the wheel: the tint went with the pointer"),
         [] { return shellShot({.settings = true, .paired = true, .hoverAfterWheel = true}); }},
        {QStringLiteral("shell-collapsed"), QStringLiteral("main window with the sidebar collapsed, unpaired"),
         [] { return shellShot({.settings = true, .collapsed = true, .paired = false}); }},
        {QStringLiteral("shell-sandbox"), QStringLiteral("sandbox client: its title, version and preview pairing card"),
         [] { return shellShot({.sandbox = true, .pairingPreview = true}); }},
        {QStringLiteral("shell-keyboard"),
         QStringLiteral("settings page worked with Tab: the ring round the command-execution switch (on), after its row"),
         [] { return shellShot({.settings = true, .paired = true, .keyboardOn = QStringLiteral("命令执行开关")}); }},
        {QStringLiteral("shell-keyboard-small"),
         QStringLiteral("the smallest window, 700x560, sidebar a rail: the ring round the tool-result redaction switch (on)"),
         [] {
             return shellShot({.settings = true, .paired = true, .keyboardOn = QStringLiteral("工具结果脱敏开关"), .size = {700, 560}});
         }},
        {QStringLiteral("shell-keyboard-rail"),
         QStringLiteral("the smallest window, 700x560: the ring on the rail's 会话历史 item"),
         [] { return shellShot({.settings = true, .paired = true, .keyboardOn = QStringLiteral("会话历史"), .size = {700, 560}}); }},
        {QStringLiteral("shell-keyboard-links"),
         QStringLiteral("settings page worked with Tab: the ring round the link 重新检查设备, clear of its text"),
         [] { return shellShot({.settings = true, .paired = true, .keyboardOn = QStringLiteral("重新检查设备")}); }},
        {QStringLiteral("shell-keyboard-header-account"),
         QStringLiteral("settings page worked with Tab: the ring round the header's account link, clear of its text"),
         [] { return shellShot({.settings = true, .paired = true, .keyboardOn = QStringLiteral("lin.wei@example.com")}); }},
        {QStringLiteral("shell-keyboard-account"),
         QStringLiteral("device page worked with Tab round to the title strip: the ring round the account, clear of its text"),
         [] { return shellShot({.paired = true, .keyboardOn = QStringLiteral("lin.wei@example.com")}); }},
        {QStringLiteral("shell-main-menu"),
         QStringLiteral("the main menu opened from the title, without a tray: uninstall, quit (Ctrl+Q)"),
         [] { return shellShot({.mainMenu = true}); }},
        {QStringLiteral("shell-main-menu-keys"),
         QStringLiteral("the main menu opened from the title by keys: its first item highlighted"),
         [] { return shellShot({.mainMenu = true, .menuByKeys = true}); }},
    };
}
