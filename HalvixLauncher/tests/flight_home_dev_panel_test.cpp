// The sandbox client's development panel: what each "/__dev/control" answer makes of the confirmed rate and
// scenario, and the page's panel end to end against the fake relay's development server on 127.0.0.1.
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>

#include "FlightHomePageRig.h"
#include "home/FlightDevPanel.h"
#include "home/FlightHomePage.h"
#include "home/FlightPlainButton.h"
#include "home/FlightSandboxControls.h"
#include "kit/WrappingLabel.h"
#include "topology/FlightTopology.h"

using namespace flight_home_testing;
using namespace testing_support;

namespace {

const QJsonArray kScenarios{QJsonObject{{"id", "calm"}, {"label", "平稳"}}, QJsonObject{{"id", "storm"}, {"label", "风暴"}}};

} // namespace

TEST(FlightSandboxControl, RepliesChangeTheConfirmedStateOnlyWhenUsable)
{
    FlightSandboxControl control;
    EXPECT_TRUE(control.take(QJsonObject{{"rate", "low"}, {"scenarios", kScenarios}, {"scenario", "storm"}}, 200).accepted);
    EXPECT_EQ(control.scenarioIndex(), 1);

    struct Case {
        const char* what;
        std::optional<QJsonObject> reply;
        int status;
        bool accepted;
        QString rate, scenario;
        qsizetype scenarios;
        QString text;
    };
    const QString testData = QStringLiteral("测试数据 · 不连接真实账户");
    for (const Case& c : std::vector<Case>{
             {"rate only", QJsonObject{{"rate", "burst"}}, 200, true, "burst", "storm", 2, testData},
             {"paused", QJsonObject{{"rate", "paused"}}, 200, true, "paused", "storm", 2, "已暂停发送"},
             {"unknown rate", QJsonObject{{"rate", "warp"}}, 200, false, "paused", "storm", 2, FlightSandboxControl::kUnavailable},
             {"status 500", QJsonObject{{"rate", "low"}}, 500, false, "paused", "storm", 2, FlightSandboxControl::kUnavailable},
             {"no reply", std::nullopt, 200, false, "paused", "storm", 2, FlightSandboxControl::kUnavailable},
             {"a number among the scenarios",
              QJsonObject{{"rate", "low"}, {"scenarios", QJsonArray{QJsonObject{{"id", "x"}, {"label", "y"}, {"n", 1}}}}, {"scenario", "x"}},
              200, true, "low", "storm", 2, testData},
             {"an entry without label, current unknown",
              QJsonObject{{"rate", "low"}, {"scenarios", QJsonArray{QJsonObject{{"id", "a"}}, QJsonObject{{"id", "b"}, {"label", "乙"}}, QJsonObject{{"id", "c"}, {"label", "丙"}}}}, {"scenario", "zzz"}},
              200, true, "low", "storm", 2, testData},
         }) {
        const auto outcome = control.take(c.reply, c.status);
        EXPECT_EQ(outcome.accepted, c.accepted) << c.what;
        EXPECT_EQ(outcome.status, c.text) << c.what;
        EXPECT_EQ(control.rate, c.rate) << c.what;
        EXPECT_EQ(control.scenario, c.scenario) << c.what;
        EXPECT_EQ(qsizetype(control.scenarios.size()), c.scenarios) << c.what;
    }
    EXPECT_EQ(control.scenarios[0], (FlightSandboxScenario{"b", "乙"}));
    EXPECT_EQ(control.scenarioIndex(), -1);
}

namespace {

class FlightDevPanelPage : public FlightHomePageRig {
protected:
    std::unique_ptr<FlightHomePage> makePage()
    {
        owner.sandbox = true;
        FlightHomePage::Setup setup = pageSetup(&owner);
        setup.sandboxPreview = true;
        return std::make_unique<FlightHomePage>(std::move(setup));
    }

    static QStringList controlBodies(const FakeRelay& relay)
    {
        QStringList bodies;
        for (const QJsonObject& request : relay.requests(FlightSandboxControl::kPath))
            bodies << request.value("method").toString() + " " + request.value("body").toString();
        return bodies;
    }
};

} // namespace

TEST_F(FlightDevPanelPage, RateAndScenarioGoThroughTheDevelopmentServer)
{
    QJsonObject document = homeDocument(SteppedClock{});
    document.insert("generatedAt", "$now");
    FakeRelay relay(QJsonObject{{"dev_scenarios", kScenarios},
                                {"routes", QJsonArray{route("/api/desktop/topology", {answerJson(document)})}}});
    files.writeConfig(QStringLiteral("ws://127.0.0.1:%1/x").arg(relay.port()));
    auto page = makePage();
    page->resize(1100, 700);
    page->show();
    FlightSandboxControls& controls = *page->sandboxControls;

    // Collapsed in the stage's bottom-left corner; the state query comes right after construction. The choosers
    // are enabled until it leaves, so the query's own arrival at the relay is what to wait for first.
    EXPECT_EQ(page->devPanel->geometry(), QRect(12, page->stage->height() - 26 - 12, 46, 26));
    EXPECT_EQ(controls.status->text(), FlightSandboxControl::kConnecting);
    ASSERT_TRUE(runUntil([&] { return !relay.requests(FlightSandboxControl::kPath).empty(); }))
        << "the query leaves after construction";
    ASSERT_TRUE(runUntil([&] { return controls.rateControl->isEnabled(); }));
    EXPECT_EQ(controls.status->text(), "测试数据 · 不连接真实账户");
    EXPECT_EQ(controls.scenarioControl->count(), 2);
    EXPECT_EQ(controls.scenarioControl->currentText(), "平稳");
    EXPECT_EQ(controls.rateControl->currentText(), "正常");
    page->devPanel->toggle->click();
    EXPECT_EQ(page->devPanel->geometry(), QRect(12, page->stage->height() - 124 - 12, 290, 124));

    controls.rateControl->setCurrentIndex(0);
    controls.changeSandboxRate();
    // Before any event runs the request is out and its answer cannot have come.
    EXPECT_EQ(controls.status->text(), "正在调整…");
    EXPECT_FALSE(controls.rateControl->isEnabled()) << "disabled while the request is out";
    EXPECT_FALSE(controls.scenarioControl->isEnabled());
    ASSERT_TRUE(runUntil([&] { return controls.rateControl->isEnabled(); }));
    EXPECT_EQ(controls.status->text(), "已暂停发送");
    EXPECT_EQ(controls.confirmed.rate, "paused");

    // A scenario change restarts the stream (a fresh topology request) and takes the history back home.
    clock.advance(1.5);
    page->feedbackTick();
    ASSERT_TRUE(runUntil([&] { return relay.requests("/api/desktop/topology").size() == 1; }));
    owner.take();
    controls.scenarioControl->setCurrentIndex(1);
    controls.changeSandboxScenario();
    ASSERT_TRUE(runUntil([&] { return controls.confirmed.scenario == "storm"; }));
    EXPECT_TRUE(owner.take().contains("switchHistory(-)"));
    clock.advance(1.5);
    page->feedbackTick();
    EXPECT_TRUE(runUntil([&] { return relay.requests("/api/desktop/topology").size() == 2; }))
        << "the stream starts over with a new snapshot";
    EXPECT_EQ(controlBodies(relay),
              (QStringList{"GET ", R"(POST {"rate":"paused"})", R"(POST {"scenario":"storm"})"}));
}

TEST_F(FlightDevPanelPage, AFailedChangeRestoresTheLastConfirmedChoices)
{
    FakeRelay relay(QJsonObject{
        {"routes", QJsonArray{route(FlightSandboxControl::kPath,
                                    {answerJson(QJsonObject{{"rate", "high"}, {"scenarios", kScenarios}, {"scenario", "storm"}})}),
                              route(FlightSandboxControl::kPath, {answerStatus(503)}, "POST")}}});
    files.writeConfig(QStringLiteral("ws://127.0.0.1:%1/x").arg(relay.port()));
    auto page = makePage();
    FlightSandboxControls& controls = *page->sandboxControls;
    ASSERT_TRUE(runUntil([&] { return controls.confirmed.rate == "high"; }));
    controls.rateControl->setCurrentIndex(1);
    controls.changeSandboxRate();
    ASSERT_TRUE(runUntil([&] { return controls.rateControl->isEnabled(); }));
    EXPECT_EQ(controls.status->text(), FlightSandboxControl::kUnavailable);
    EXPECT_EQ(controls.rateControl->currentText(), "高速");
    EXPECT_EQ(controls.scenarioControl->currentText(), "风暴");

    // Without a development server credential nothing is sent and the controls come back at once.
    files.writeConfig(QStringLiteral("wss://relay.example.com/x"));
    const std::size_t sent = relay.requests().size();
    controls.changeSandboxRate();
    EXPECT_TRUE(controls.rateControl->isEnabled());
    EXPECT_EQ(controls.status->text(), FlightSandboxControl::kUnavailable);
    EXPECT_EQ(relay.requests().size(), sent);
}
