// Account pairing as a user sees it: the pairing card in each state it takes (fresh, a code counting down,
// expired, a cancellation being confirmed, a failed request, a refused credential), the sandbox client's
// preview card in the main window, the account chooser sheet and the title-bar account menu. The card states
// are written as the pairing controller writes them; no backend runs.
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "LauncherComposition.h"
#include "ShotView.h"
#include "kit/KitLabel.h"
#include "kit/WrappingLabel.h"
#include "kit/core/FlightTheme.h"
#include "relay/FlightPairingView.h"
#include "relay/PairingController.h"
#include "shell/FlightSidebarView.h"
#include "shell/HalvixLauncher.h"

namespace {

struct CardState {
    const char* caption;
    QString code, countdown, status;
    enum { noCode, codeShown, cancelling } buttons;
    bool expired = false;
};

QWidget* cardGallery()
{
    const QString code = QStringLiteral("K7M 4QX");
    const CardState states[] = {
        {"fresh", FlightPairingView::kNoCode, {}, FlightPairingView::kChecking, CardState::noCode},
        {"code with countdown", code, QStringLiteral("剩余 09:59 · 只能输入一次"), QStringLiteral("等待浏览器批准，可随时取消配对。"),
         CardState::codeShown},
        {"expired", code, QStringLiteral("已过期 · 请重新获取"), QStringLiteral("等待浏览器批准，可随时取消配对。"), CardState::noCode, true},
        {"cancelling", code, QStringLiteral("剩余 07:12 · 只能输入一次"), QStringLiteral("正在确认取消结果…"), CardState::cancelling},
        {"failed request", FlightPairingView::kNoCode, {}, QStringLiteral("无法获取配对码（NETWORK_UNREACHABLE）。请检查网络和本机配置后重试。"),
         CardState::noCode},
        {"credential refused", FlightPairingView::kNoCode, {},
         QStringLiteral("账户已配对，但实时服务拒绝了设备凭据。请重新检查连接。"), CardState::noCode},
    };
    auto* canvas = new ShotCanvas;
    auto* grid = new QGridLayout(canvas);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setSpacing(12);
    int index = 0;
    for (const CardState& state : states) {
        auto* cell = new QVBoxLayout;
        cell->setSpacing(6);
        cell->addWidget(caption(QString::fromLatin1(state.caption)));
        auto* card = new FlightPairingView;
        card->setFixedSize(560, 460);
        card->code->setText(state.code);
        card->countdown->setText(state.countdown);
        card->countdown->setTextColor(state.expired ? FlightTheme::err : FlightTheme::text3);
        card->status->setText(state.status);
        if (state.buttons == CardState::codeShown)
            card->showCodeShown();
        else if (state.buttons == CardState::cancelling)
            card->showCancelling();
        cell->addWidget(card);
        grid->addLayout(cell, index / 3, index % 3);
        ++index;
    }
    return canvas;
}

HalvixLauncher* pairingLauncher(bool sandboxPreview)
{
    // Each delegate lives as long as the tool: its window is rendered and closed by the caller.
    static QTemporaryDir defaultsDir;
    LauncherEnvironment environment;
    environment.areas = standardLauncherAreas();
    environment.flavour.installedVersion = QStringLiteral("1.4.2");
    if (sandboxPreview) {
        environment.flavour.sandboxClient = true;
        environment.flavour.environment.insert(QStringLiteral("HALVIX_PAIRING_PREVIEW"), QStringLiteral("1"));
    }
    environment.visibleScreenFrame = [] { return std::optional<QRectF>(QRectF(0, 0, 1440, 900)); };
    environment.defaults = std::make_shared<QSettings>(defaultsDir.filePath(QStringLiteral("pairing.ini")), QSettings::IniFormat);
    auto* launcher = launchedShotLauncher(std::move(environment));
    return launcher;
}

PairingController& pairingOf(HalvixLauncher& launcher) { return static_cast<PairingController&>(launcher.pairing()); }

Shot chooserShot()
{
    HalvixLauncher* launcher = pairingLauncher(false);
    PairingController& pairing = pairingOf(*launcher);
    pairing.accountState = QStringLiteral("UNPAIRED");
    pairing.canSwitchAccount = true;
    pairing.pairingView()->status->setText(QStringLiteral("请选择要连接的账号，然后在浏览器中批准。"));
    if (FlightSidebarView* sidebar = launcher->sidebarView()) {
        sidebar->paired = false;
        sidebar->updateAccount();
    }
    return {launcher->window(), [&pairing] { pairing.createPairingCode(); }, true};
}

Shot accountMenuShot()
{
    HalvixLauncher* launcher = pairingLauncher(false);
    PairingController& pairing = pairingOf(*launcher);
    pairing.accountState = QStringLiteral("PAIRED");
    pairing.accountButtonTitle = QStringLiteral("Lin Wei · lin@example.com");
    pairing.showPairingAccountMenu();
    QMenu* menu = pairing.accountMenu();
    menu->hide();
    menu->adjustSize();
    // The menu is a pop-up of its own; it is shown on a canvas as the user sees it below the title bar.
    auto* canvas = new ShotCanvas;
    auto* column = new QVBoxLayout(canvas);
    column->setContentsMargins(16, 16, 16, 16);
    column->addWidget(caption(QStringLiteral("title-bar account menu of a paired Mac")));
    auto* picture = new QLabel;
    picture->setPixmap(menu->grab());
    column->addWidget(picture);
    column->addStretch(1);
    canvas->resize(420, 160);
    return {canvas, {}, true};
}

} // namespace

QList<ShotView> pairingViews()
{
    return {
        {QStringLiteral("pairing-card"),
         QStringLiteral("the pairing card: fresh, a code counting down, expired, cancelling, a failed request, a refused credential"),
         [] { return Shot{cardGallery()}; }},
        {QStringLiteral("pairing-preview"), QStringLiteral("sandbox client's main window with the preview pairing card"),
         [] { return Shot{pairingLauncher(true)->window(), {}, true}; }},
        {QStringLiteral("pairing-chooser"), QStringLiteral("main window with the account chooser sheet over the card"),
         [] { return chooserShot(); }},
        {QStringLiteral("pairing-account-menu"), QStringLiteral("the title bar's account menu of a paired Mac"),
         [] { return accountMenuShot(); }},
    };
}
