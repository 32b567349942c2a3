// The flight home's node drawer and readiness popover: their derived texts and geometry, and the page that
// opens them from the diagram and the header.
#include <QScreen>
#include <QTest>

#include "FlightHomePageRig.h"
#include "home/FlightChecksPopover.h"
#include "home/FlightHomePage.h"
#include "home/FlightNodeDrawer.h"
#include "home/FlightPlainButton.h"
#include "home/FlightReadinessRow.h"
#include "home/core/FlightNodeDrawerFacts.h"
#include "kit/Dialog.h"
#include "kit/FlightTextButton.h"
#include "kit/FlightToast.h"
#include "kit/KitColor.h"
#include "kit/KitLabel.h"
#include "kit/SheetHost.h"
#include "kit/WrappingLabel.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/Palette.h"
#include "topology/FlightTopology.h"

using namespace flight_home_testing;
using namespace testing_support;

namespace {

FlightNodeDrawerContent machine(const QString& subtitle, int children)
{
    FlightNodeDrawerContent content;
    content.kind = QStringLiteral("机器");
    content.id = QStringLiteral("m-1");
    content.name = QStringLiteral("Build Mac");
    content.subtitle = subtitle;
    content.status = QStringLiteral("在线");
    content.onlineSeconds = 75;
    content.observedCalls = 3;
    content.inflight = 1;
    for (int i = 0; i < children; ++i)
        content.children << QStringLiteral("project-%1").arg(i);
    return content;
}

} // namespace

TEST(FlightNodeDrawerFacts, OnlineTextsAndWhichSubtitleCounts)
{
    for (const auto& [seconds, text] : std::vector<std::pair<double, QString>>{
             {59.9, "59s"}, {60, "1m 0s"}, {3599, "59m 59s"}, {3600, "1h 0m"}, {-5, "0s"}})
        EXPECT_EQ(flightOnlineText(seconds), text) << seconds;

    // A machine's subtitle that only repeats its state is left out; a client's is its account.
    auto facts = flightDrawerFacts(machine(QStringLiteral("  在线 \n"), 0));
    ASSERT_EQ(facts.size(), 3u);
    EXPECT_EQ(facts[0], FlightDrawerFact("在线 · 本次观察", "1m 15s"));
    EXPECT_EQ(facts[1], FlightDrawerFact("调用 · 本次观察", "3"));
    EXPECT_EQ(facts[2], FlightDrawerFact("在途", "1"));
    FlightNodeDrawerContent client = machine(QStringLiteral("在线"), 0);
    client.kind = QStringLiteral("AI 客户端");
    client.onlineSeconds.reset();
    facts = flightDrawerFacts(client);
    ASSERT_EQ(facts.size(), 3u);
    EXPECT_EQ(facts[0], FlightDrawerFact("账户", "在线"));
    EXPECT_TRUE(flightDrawerFacts(std::nullopt).empty());
}

TEST(FlightNodeDrawerFacts, ListAndButtonGeometry)
{
    // Four facts and ten children in 400 pt: three children show and the list scrolls 173 pt.
    const FlightDrawerGeometry tight(4, 10, 400);
    EXPECT_EQ(tight.listTop, 253);
    EXPECT_EQ(tight.buttonsTop, 356);
    EXPECT_EQ(tight.visibleHeight, 87);
    EXPECT_EQ(tight.maxScroll, 173);
    EXPECT_EQ(tight.scrolled(100, 500), 173);
    EXPECT_EQ(tight.scrolled(100, -500), 0);
    // Few children in a tall drawer: the buttons sit 16 pt under the last child; never above the list.
    EXPECT_EQ(FlightDrawerGeometry(3, 2, 900).buttonsTop, 229 + 52 + 16);
    EXPECT_EQ(FlightDrawerGeometry(3, 0, 100).buttonsTop, 229);
    EXPECT_EQ(FlightDrawerGeometry(3, 2, 900).maxScroll, 0);
}

TEST(FlightReadinessTexts, CheckButtonAndRowStatuses)
{
    EXPECT_EQ(flightCheckTitle("running", {true, false, true, false, true}), "检查 2 项");
    EXPECT_EQ(flightCheckTitle(std::nullopt, {true, true, true, true, true}), "检查");
    EXPECT_EQ(flightCheckTitle("stopped", {true, true, true, true, true}), "启动本机后台");

    FlightReadinessInputs in;
    in.backgroundState = "running";
    in.permissions.applicationPermissions = {{"accessibility", true}, {"screenCapture", true}};
    in.permissions.desktopPermissions = {{"screenCapture", false}};  // no accessibility key: unknown
    in.permissions.documentsGranted = true;
    in.permissions.desktopCapability = true;
    in.permissions.desktopConsentStatus = "awaiting_user";
    in.permissions.commandsCapability = true;
    in.settings.toolPrivacyEnabled = true;
    in.toolPrivacyActive = true;
    in.settings.toolPrivacyCategories = QMap<QString, bool>{{"paths", true}, {"secrets", true}};
    in.toolPrivacyActiveCategories = QMap<QString, bool>{{"paths", true}, {"secrets", false}};
    in.settings.browserConnectionStatus = QJsonObject{{"edge", "configured"}};
    in.settings.chromeExtensionConnected = true;
    in.pairingAccountState = "UNPAIRED";
    in.updateSummary = "已是最新";
    in.updating = true;
    in.privacyFeedback = {QStringLiteral("已保存"), true};  // hidden at its source
    in.operationFeedback = {QStringLiteral("正在重启"), false};

    FlightReadiness out = flightReadiness(in);
    const FlightRowStatus unknown{"待确认", false, false};
    EXPECT_EQ(out.rows["accessibility"], unknown);
    EXPECT_EQ(out.rows["screenCapture"], (FlightRowStatus{"未开启", false, false}));
    EXPECT_EQ(out.rows["documents"], (FlightRowStatus{"✓  已授权", true, false}));
    EXPECT_EQ(out.rows["desktop"], unknown) << "consent still awaited";
    EXPECT_EQ(out.rows["commands"], (FlightRowStatus{"✓  已开启", true, false}));
    EXPECT_EQ(out.rows["privacy"], unknown) << "the category maps differ";
    EXPECT_EQ(out.rows["edge"], unknown) << "\"edge\" is no object";
    EXPECT_EQ(out.rows["chrome"], (FlightRowStatus{"✓  已连接", true, false}));
    EXPECT_EQ(out.rows["xcode"].text, "待确认");
    EXPECT_EQ(out.rows["iosView"].text, "已暂停");
    EXPECT_EQ(out.rows["pairing"].text, "未配对");
    EXPECT_EQ(out.rows["restart"].text, "运行中");
    EXPECT_EQ(out.restartTitle, "重启");
    EXPECT_EQ(out.rows["update"].text, "已是最新");
    EXPECT_FALSE(out.updateEnabled);
    EXPECT_FALSE(out.privacyFeedback.visible);
    EXPECT_EQ(out.privacyFeedback.text, "已保存");
    EXPECT_TRUE(out.operationFeedback.visible);
    EXPECT_FALSE(out.browserFeedback.visible);

    // While a check runs the unknown rows say so (and pulse); equal maps confirm redaction.
    in.settings.checkingPermissions = true;
    in.toolPrivacyActiveCategories = in.settings.toolPrivacyCategories;
    in.settings.browserConnectionStatus = QJsonObject{{"edge", QJsonObject{{"configured", true}}}};
    in.backgroundState = "stopped";
    out = flightReadiness(in);
    EXPECT_EQ(out.rows["accessibility"], (FlightRowStatus{"检查中…", false, true}));
    EXPECT_EQ(out.rows["privacy"], unknown) << "only a running background confirms redaction";
    EXPECT_EQ(out.rows["edge"].text, "✓  已配置");
    EXPECT_EQ(out.rows["restart"].text, "已停止");
    EXPECT_EQ(out.restartTitle, "启动");
    in.backgroundState = "running";
    EXPECT_EQ(flightReadiness(in).rows["privacy"].text, "✓  已生效");
}

namespace {

class FlightHomePanels : public FlightHomePageRig {
protected:
    std::unique_ptr<FlightHomePage> makePage(bool sandbox = false)
    {
        FlightHomePage::Setup setup = pageSetup(&owner);
        setup.sandboxPreview = sandbox;
        setup.readiness = [this] { return inputs; };
        setup.readinessAction = [this](const QString& key) {
            actions << key;
            if (actionBegins)
                actionBegins();
        };
        setup.confirmRestart = [this] { actions << QStringLiteral("confirmLifecycle(restart)"); };
        return std::make_unique<FlightHomePage>(std::move(setup));
    }

    FlightReadinessInputs inputs;
    QStringList actions;
    // What a row's action does besides being recorded.
    std::function<void()> actionBegins;
};

} // namespace

TEST_F(FlightHomePanels, TheDiagramOpensPlacesAndClosesTheDrawer)
{
    auto page = makePage();
    page->resize(1100, 700);
    page->show();
    FlightTopologyModel& diagram = page->topology->model();
    EXPECT_FALSE(page->drawer->isVisible());
    page->update({true, true, true, true, true});  // this Mac as a placeholder card

    // "Details" from a card's menu selects the node and shows its drawer 10 pt in from the top right.
    const std::vector<StarNode> nodes = diagram.nodes();
    ASSERT_FALSE(nodes.empty());
    const StarNode& local = nodes.back();
    page->topology->performMenuItem(StarMenuItem{QString(), QStringLiteral("details"), local.id, local.left ? QStringLiteral("left") : QStringLiteral("right")});
    ASSERT_TRUE(page->drawer->isVisible());
    const QSize stage = page->topology->size();
    EXPECT_EQ(page->drawer->geometry(), QRect(stage.width() - 272, 10, 262, stage.height() - 20));
    EXPECT_EQ(page->drawer->viewButton->text(), "查看项目");
    EXPECT_TRUE(page->drawer->accessibleName().startsWith("机器，"));

    // View narrows the feed to the node; disconnect is not wired to anything yet and says so.
    page->drawer->viewButton->click();
    EXPECT_TRUE(page->feed->notice->text().startsWith("筛选："));
    page->drawer->disconnectButton->click();
    EXPECT_EQ(page->toast->textField->text(), "断开操作尚未接入");
    page->drawer->closeButton->click();
    EXPECT_FALSE(page->drawer->isVisible());

    // A drawer whose list scrolls keeps the offset within its range.
    page->topology->performMenuItem(StarMenuItem{QString(), QStringLiteral("details"), local.id, local.left ? QStringLiteral("left") : QStringLiteral("right")});
    diagram.drawer().content = machine(QStringLiteral("macOS"), 10);
    page->drawer->resize(262, 400);
    page->drawer->refresh();
    QWheelEvent down(QPointF(100, 280), QPointF(), QPoint(0, -2000), QPoint(0, -2000), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(page->drawer, &down);
    EXPECT_EQ(diagram.drawer().childScroll, 173);
    EXPECT_EQ(page->drawer->viewButton->geometry().top(), 356);
}

TEST_F(FlightHomePanels, CheckButtonCountsAndOpensTheChecksOrAsksToRestart)
{
    auto page = makePage();
    page->resize(760, 560);  // within the offscreen screen, which the popover keeps to
    page->show();
    inputs.backgroundState = "running";
    inputs.updateSummary = "待检查";
    page->update({true, false, true, false, true});
    EXPECT_EQ(page->checkButton->text(), "检查 2 项");
    EXPECT_EQ(page->topology->model().checks(), (std::vector<bool>{true, false, true, false, true}));
    page->showChecks(page->checkButton);
    EXPECT_TRUE(page->checkPopover->isVisible());
    // The 560 x 600 body hangs under the button, its right edge at the button's, its arrow at the button's middle.
    FlightChecksPopover* checks = page->checkPopover;
    const QRect body(checks->mapToGlobal(checks->bodyRect().topLeft()), checks->bodyRect().size());
    const QRect button(page->checkButton->mapToGlobal(QPoint(0, 0)), page->checkButton->size());
    EXPECT_EQ(body.size(), QSize(560, 600));
    EXPECT_EQ(body.right(), button.right());
    const QPointF tip = checks->mapToGlobal(checks->arrowTip());
    EXPECT_NEAR(tip.x(), button.left() + button.width() / 2.0, 0.5);
    EXPECT_EQ(tip.y(), button.bottom() + 1 + PopoverWindow::kGap);
    EXPECT_EQ(body.top(), tip.y() + PopoverWindow::kArrowHeight);
    // A narrow page at the screen's left edge: the body stays on the screen, the arrow still at the button.
    checks->hide();
    page->resize(480, 560);
    page->move(page->screen()->availableGeometry().topLeft());
    page->showChecks(page->checkButton);
    const QRect kept(checks->mapToGlobal(checks->bodyRect().topLeft()), checks->bodyRect().size());
    const QRect narrowButton(page->checkButton->mapToGlobal(QPoint(0, 0)), page->checkButton->size());
    EXPECT_EQ(kept.left(), page->screen()->availableGeometry().left());
    EXPECT_NEAR(checks->mapToGlobal(checks->arrowTip()).x(), narrowButton.left() + narrowButton.width() / 2.0, 0.5);
    EXPECT_EQ(page->checkPopover->row("restart")->status->text(), "运行中");
    EXPECT_EQ(page->checkPopover->row("update")->status->text(), "待检查");
    EXPECT_TRUE(page->checkPopover->row("help")->status->text().isEmpty());
    page->checkPopover->row("documents")->actionButton->click();
    EXPECT_EQ(actions, QStringList{"documents"});
    page->checkPopover->hide();

    // A stopped background turns the button into the restart question.
    inputs.backgroundState = "stopped";
    page->update({true, true, true, true, true});
    EXPECT_EQ(page->checkButton->text(), "启动本机后台");
    EXPECT_EQ(page->checkPopover->row("restart")->actionButton->text(), "启动");
    actions.clear();
    page->checkButton->click();
    EXPECT_EQ(actions, QStringList{"confirmLifecycle(restart)"});
    EXPECT_FALSE(page->checkPopover->isVisible());
}

TEST_F(FlightHomePanels, SandboxRowsStayDisabledExceptTheUpdateRow)
{
    auto page = makePage(true);
    for (const QString key : {"accessibility", "privacy", "restart", "logout"}) {
        EXPECT_FALSE(page->checkPopover->row(key)->actionButton->isEnabled()) << key.toStdString();
        EXPECT_EQ(page->checkPopover->row(key)->actionButton->toolTip(), FlightChecksPopover::kSandboxTooltip);
    }
    inputs.updating = true;
    page->syncFeedback();
    EXPECT_FALSE(page->checkPopover->row("update")->actionButton->isEnabled());
    inputs.updating = false;
    page->syncFeedback();
    EXPECT_TRUE(page->checkPopover->row("update")->actionButton->isEnabled());
}

namespace {

// The leftmost column, right of `from`, where a row's rendering above its bottom line differs from its top
// right pixel.
int firstInkColumn(QWidget* view, int from)
{
    const QImage image = view->grab().toImage();
    const QRgb ground = image.pixel(image.width() - 1, 0);
    for (int x = from; x < image.width(); ++x) {
        for (int y = 0; y < image.height() - 2; ++y) {
            if (image.pixel(x, y) != ground)
                return x;
        }
    }
    return -1;
}

} // namespace

TEST_F(FlightHomePanels, TheChecksPopoverHasAnEdgeAnArrowAndAShadowOrAShape)
{
    FlightChecksPopover checks(false);
    checks.setWindowFlags(Qt::Widget);  // drawn into an image as it would be on screen
    checks.pointArrowAt(500);
    ASSERT_TRUE(checks.shadowed()) << "offscreen windows are translucent";
    const QRect body = checks.bodyRect();
    const QPointF tip = checks.arrowTip();
    EXPECT_EQ(checks.size(), QSize(560 + 2 * 16, 600 + 9 + 2 * 16));
    EXPECT_EQ(tip, QPointF(500, 16));

    QImage image = checks.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QColor edge = resolved(&checks, FlightTheme::borderStrong);
    const QColor fill = resolved(&checks, FlightTheme::bg1);
    const auto near = [](QRgb pixel, const QColor& colour) {
        return std::abs(qRed(pixel) - colour.red()) + std::abs(qGreen(pixel) - colour.green()) + std::abs(qBlue(pixel) - colour.blue()) < 24;
    };
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "nothing in the window's corner";
    EXPECT_GT(qAlpha(image.pixel(body.center().x(), body.bottom() + 3)), 40) << "a shadow under the body";
    EXPECT_TRUE(near(image.pixel(body.center().x(), body.bottom()), edge)) << "the edge along the bottom";
    EXPECT_TRUE(near(image.pixel(body.left(), body.center().y()), edge)) << "the edge along the left";
    EXPECT_TRUE(near(image.pixel(body.center().x(), body.bottom() - 2), fill));
    EXPECT_TRUE(near(image.pixel(int(tip.x()), int(tip.y()) + 5), fill)) << "the arrow is part of the body";
    EXPECT_TRUE(near(image.pixel(body.center().x(), body.top()), edge)) << "the edge along the top beside the arrow";
    EXPECT_TRUE(near(image.pixel(int(tip.x()), body.top()), fill)) << "no edge across the arrow's base";

    // Without a compositing manager the window is the body and the arrow, nothing around them.
    checks.setShadowed(false);
    EXPECT_EQ(checks.size(), QSize(560, 600 + 9));
    EXPECT_EQ(checks.arrowTip(), QPointF(500 - 16, 0));
    const QRegion shape = checks.mask();
    EXPECT_TRUE(shape.contains(QPoint(500 - 16, 4))) << "the arrow";
    EXPECT_FALSE(shape.contains(QPoint(500 - 16 - 12, 4))) << "beside the arrow";
    EXPECT_FALSE(shape.contains(QPoint(0, 9))) << "the body's rounded corner";
    EXPECT_TRUE(shape.contains(QPoint(280, 300)));
    image = checks.grab().toImage();
    EXPECT_TRUE(near(image.pixel(280, 600 + 9 - 1), edge)) << "the edge inside the shape";
}

TEST_F(FlightHomePanels, TheRedactionRowsTitleLinesUpWithTheOtherTitles)
{
    FlightChecksPopover checks(false);
    checks.setWindowFlags(Qt::Widget);
    checks.show();
    FlightRow* redaction = checks.row(QStringLiteral("privacy"));
    const int titleX = 16 + 12;  // after the icon and the row's spacing
    const int expected = firstInkColumn(checks.row(QStringLiteral("accessibility")), titleX);
    ASSERT_GT(expected, 0);
    EXPECT_NEAR(firstInkColumn(redaction, titleX), expected, 1);
    for (const char* key : {"documents", "pairing"})
        EXPECT_NEAR(firstInkColumn(checks.row(QString::fromLatin1(key)), titleX), expected, 1) << key;
}


TEST_F(FlightHomePanels, ARowWhoseActionBeginsASheetClosesThePopoverAndKeepsNoHover)
{
    auto page = makePage();
    page->resize(760, 560);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    inputs.backgroundState = "running";
    page->update({true, true, true, true, true});
    std::optional<bool> answer;
    actionBegins = [&] {
        presentDialog(page.get(), QStringLiteral("questionmark.circle"), Palette::signal, QStringLiteral("授权后，什么时候需要重新打开？"),
                      QStringLiteral("说明"), QStringLiteral("重新检查"), ActionButtonKind::primary, QStringLiteral("稍后"),
                      [&](bool primary) { answer = primary; });
    };
    FlightChecksPopover* checks = page->checkPopover;
    page->showChecks(page->checkButton);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(checks));
    FlightRow* help = checks->row(QStringLiteral("help"));
    const QPoint onAction = help->actionButton->mapTo(checks, help->actionButton->rect().center());
    QCursor::setPos(checks->mapToGlobal(onAction));
    QTest::mouseMove(checks->windowHandle(), onAction);
    ASSERT_TRUE(help->hovering && help->actionButton->hovering());

    // 查看 clicked: the popover closes before the sheet begins, and the sheet has the keys.
    QTest::mouseClick(checks->windowHandle(), Qt::LeftButton, {}, onAction);
    EXPECT_EQ(actions, QStringList{"help"});
    EXPECT_FALSE(checks->isVisible());
    EXPECT_NE(SheetHost::attachedSheet(page.get()), nullptr);
    QTest::keyClick(page->windowHandle(), Qt::Key_Escape);
    EXPECT_EQ(answer, false);
    QApplication::processEvents();
    EXPECT_FALSE(help->hovering);
    EXPECT_FALSE(help->actionButton->hovering() || help->actionButton->rowHovering());

    // Opened again with the pointer on the check button: no row hovered.
    const QPoint onButton = page->checkButton->mapTo(page.get(), page->checkButton->rect().center());
    QCursor::setPos(page->mapToGlobal(onButton));
    QTest::mouseMove(page->windowHandle(), onButton);
    page->showChecks(page->checkButton);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(checks));
    QApplication::processEvents();
    for (const char* key : {"help", "accessibility", "desktop", "logout"}) {
        FlightRow* row = checks->row(QString::fromLatin1(key));
        EXPECT_FALSE(row->hovering || row->actionButton->hovering() || row->actionButton->rowHovering()) << key;
    }
    checks->hide();
}
