// The flight home page offscreen with its own relay client against the fake relay on 127.0.0.1: what reaches
// the relay and when, what the real feed and bars show, layout, the stored feed placement and selection titles, and
// the page held still under a sheet while its data goes on arriving.
#include <QTest>

#include <map>

#include "FlightHomePageRig.h"
#include "home/FlightFeedPanel.h"
#include "home/FlightHeaderBar.h"
#include "home/FlightHomePage.h"
#include "home/FlightStatusBar.h"
#include "kit/Dialog.h"
#include "kit/DisplayLink.h"
#include "kit/KitLabel.h"
#include "kit/SheetHost.h"
#include "kit/WrappingLabel.h"
#include "kit/core/Palette.h"
#include "topology/FlightTopology.h"

using namespace flight_home_testing;
using namespace testing_support;

namespace {

const QString kTopology = QStringLiteral("/api/desktop/topology");
const QString kEvents = QStringLiteral("/api/desktop/events");

class FlightHomePageTest : public FlightHomePageRig {
 protected:
  std::unique_ptr<FlightHomePage> makePage(FlightHomeOwner* withOwner) {
    FlightHomePage::Setup setup = pageSetup(withOwner);
    setup.ownerUpdating = [this] { return updating; };
    setup.environment.bundleVersion = [] { return std::optional<QString>(QStringLiteral("42")); };
    setup.environment.bundleIdentifier = [] { return std::optional<QString>(QStringLiteral("com.halvix.cli")); };
    return std::make_unique<FlightHomePage>(std::move(setup));
  }

  bool updating = false;
};

// Counts the paints of the views of `window` outside its sheet host, all of them and view by view.
class PaintsBehindSheets : public QObject {
 public:
  explicit PaintsBehindSheets(QWidget* window) : window(window) { qApp->installEventFilter(this); }
  ~PaintsBehindSheets() override { qApp->removeEventFilter(this); }
  int paints = 0;
  int paintsOf(const QWidget* view) const {
    const auto found = byView.find(view);
    return found == byView.end() ? 0 : found->second;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType()) {
      auto* view = static_cast<QWidget*>(watched);
      const QWidget* host = window->findChild<SheetHost*>();
      if (window->isAncestorOf(view) && !(host && (view == host || host->isAncestorOf(view)))) {
        ++paints;
        ++byView[view];
      }
    }
    return false;
  }

 private:
  QWidget* window;
  std::map<const QWidget*, int> byView;
};

QJsonObject event(const QString& id, const QString& callId, const QString& phase, const QString& ts) {
  return QJsonObject{{"id", id},         {"callId", callId},    {"conversationId", "v1"}, {"bindingId", "b1"},
                     {"linkId", "l1"},   {"ts", ts},            {"phase", phase},         {"op", "read"},
                     {"clientId", "c1"}, {"machineId", "m-self"}, {"tool", "observe"}};
}

// The home snapshot without calls, then one events page with call k1 starting and empty pages after it.
QJsonObject oneCallScenario() {
  QJsonObject document = homeDocument(SteppedClock{});
  document.insert("generatedAt", "$now");
  document.insert("calls", QJsonArray{});
  return QJsonObject{
      {"now", "2026-03-01T10:00:00.000Z"},
      {"routes", QJsonArray{route(kTopology, {answerJson(document)}),
                            route(kEvents, {answerJson(QJsonObject{
                                                {"cursor", "c1"},
                                                {"events", QJsonArray{event("e1", "k1", "started", "$now+1s")}}}),
                                            answerJson(QJsonObject{{"cursor", "c2"}, {"events", QJsonArray{}}})})}}};
}

}  // namespace

TEST_F(FlightHomePageTest, TheFirstTickAsksTheRelayAndAHiddenWindowWaitsWhileNumbersGoOn) {
  FakeRelay relay(oneCallScenario());
  files.writeConfig(QStringLiteral("ws://127.0.0.1:%1/x").arg(relay.port()));
  auto page = makePage(&owner);
  page->resize(1100, 700);
  page->show();
  runFor(std::chrono::milliseconds(200));
  EXPECT_TRUE(relay.requests().empty()) << "nothing goes out during construction";

  clock.advance(1.5);
  page->feedbackTick();
  ASSERT_TRUE(runUntil([&] { return !page->feed->rows().empty(); }));
  EXPECT_EQ(relay.requests(kTopology).size(), 1u);
  const FeedRow* row = page->feed->rows().front();
  EXPECT_EQ(row->item().callId, "k1");
  EXPECT_EQ(row->tool->text(), "observe");
  page->metricTick();
  EXPECT_EQ(page->header->values[0]->text(), "1");  // one client online
  EXPECT_EQ(page->header->values[2]->text(), "1");  // one call in flight
  EXPECT_EQ(page->statusBar->relayLabel->text(), "relay 127.0.0.1 · 已连接");

  // Selection titles come from the snapshot where it knows the node (the feed shows them on its next frame).
  page->select("binding", "b1", "given");
  DisplayLink::runFrame();
  EXPECT_EQ(page->feed->notice->text(), "筛选：proj @ Mac");
  page->select("binding", "b-missing", "given");
  DisplayLink::runFrame();
  EXPECT_EQ(page->feed->notice->text(), "筛选：given");
  page->select("account", "c-missing", "given");
  DisplayLink::runFrame();
  EXPECT_EQ(page->feed->notice->text(), "筛选：given");
  page->clearSelection();
  DisplayLink::runFrame();
  EXPECT_TRUE(page->feed->notice->text().isEmpty());

  // Hidden: no relay step, while the numbers keep being worked out.
  const size_t asked = relay.requests().size();
  page->hide();
  clock.advance(60);
  page->feedbackTick();
  page->metricTick();
  runFor(std::chrono::milliseconds(300));
  EXPECT_EQ(relay.requests().size(), asked);
  EXPECT_EQ(page->header->values[2]->text(), "1");
  // An operation of the application holds the relay too.
  page->show();
  updating = true;
  page->feedbackTick();
  runFor(std::chrono::milliseconds(300));
  EXPECT_EQ(relay.requests().size(), asked);
}

TEST_F(FlightHomePageTest, LayoutByWidthAndPlacementStoredInTheDefaults) {
  settings.setValue(FlightHomePage::kPlacementKey, "sideways");
  auto page = makePage(nullptr);  // without an owner nothing crashes
  page->show();
  EXPECT_EQ(page->feed->placement, FlightFeedPanel::Placement::automatic);
  EXPECT_EQ(settings.value(FlightHomePage::kPlacementKey).toString(), "sideways");
  struct Case {
    int width, height;
    QRect stage, feed, status;
  };
  for (const Case& c : {Case{1040, 700, {0, 64, 1040, 378}, {0, 442, 1040, 230}, {0, 672, 1040, 28}},
                        Case{1041, 700, {0, 64, 745, 608}, {745, 64, 296, 608}, {0, 672, 1041, 28}},
                        Case{1040, 80, {0, 64, 1040, 0}, {0, 64, 1040, 0}, {0, 64, 1040, 28}}}) {
    page->resize(c.width, c.height);
    EXPECT_EQ(page->stage->geometry(), c.stage) << c.width << "x" << c.height;
    EXPECT_EQ(page->feed->geometry(), c.feed) << c.width << "x" << c.height;
    EXPECT_EQ(page->statusBar->geometry(), c.status) << c.width << "x" << c.height;
  }
  page->feed->selectPlacement("right");
  EXPECT_EQ(settings.value(FlightHomePage::kPlacementKey).toString(), "right");
  page->resize(400, 500);
  EXPECT_EQ(page->feed->geometry(), QRect(210, 64, 190, 408));
  page->feedbackTick();
  page->metricTick();

  auto again = makePage(nullptr);
  EXPECT_EQ(again->feed->placement, FlightFeedPanel::Placement::right);
}

TEST_F(FlightHomePageTest, UnderASheetTheDiagramRestsWhileTheRelayFeedsThePageAndAfterItAllRunsAgain) {
  FakeRelay relay(oneCallScenario());
  files.writeConfig(QStringLiteral("ws://127.0.0.1:%1/x").arg(relay.port()));
  auto page = makePage(&owner);
  page->resize(1100, 700);
  page->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));

  std::optional<bool> answer;
  presentDialog(page.get(), QStringLiteral("trash"), Palette::bad, QStringLiteral("卸载连接并清理？"), QStringLiteral("说明"),
                QStringLiteral("清理连接"), ActionButtonKind::danger, QStringLiteral("取消"),
                [&](bool primary) { answer = primary; });
  QApplication::processEvents();
  PaintsBehindSheets behind(page.get());
  const DisplayLink& diagramLink = page->topology->displayLink();
  const SheetHost* host = page->findChild<SheetHost*>();
  ASSERT_NE(host, nullptr);
  const quint64 framesBeforeSheet = diagramLink.framesGiven();
  const int picturesBeforeSheet = host->picturesTaken();

  // The relay steps go on and the call reaches the feed while the display clock runs. The diagram gets no frames
  // but the one that brings it up to the moment whenever the host takes its picture again (once rows have settled,
  // seconds apart); nothing of the page is painted, by frames run by hand or by a repaint of the whole page.
  clock.advance(1.5);
  page->feedbackTick();
  ASSERT_TRUE(runUntil([&] { return !page->feed->rows().empty(); }));
  EXPECT_EQ(relay.requests(kTopology).size(), 1u);
  page->metricTick();
  clock.advance(1);
  page->feedbackTick();
  ASSERT_TRUE(runUntil([&] { return relay.requests(kEvents).size() >= 2; }));
  EXPECT_FALSE(diagramLink.isTicking());
  EXPECT_LE(diagramLink.framesGiven() - framesBeforeSheet, quint64(host->picturesTaken() - picturesBeforeSheet));
  const int paintsUnderSheet = behind.paints;
  for (int frame = 0; frame < 4; ++frame) DisplayLink::runFrame();
  page->repaint();
  EXPECT_EQ(behind.paints, paintsUnderSheet);

  // Escape answers the sheet: the diagram's frames come again and the page shows the call that came meanwhile.
  QTest::keyClick(page.get(), Qt::Key_Escape);
  EXPECT_EQ(answer, false);
  EXPECT_EQ(SheetHost::attachedSheet(page.get()), nullptr);
  EXPECT_TRUE(page->topology->displayLink().isTicking());
  ASSERT_EQ(page->feed->rows().size(), 1u);
  EXPECT_EQ(page->feed->rows().front()->item().callId, "k1");
  EXPECT_TRUE(page->feed->rows().front()->isVisible());
  ASSERT_TRUE(runUntil([&] { return behind.paints > paintsUnderSheet; })) << "the page is painted again";
  // The diagram's own next frame and the paint it brings, whichever clock gives it: a resting diagram takes only
  // every other display frame, so a frame run here by hand may be one it skips.
  const quint64 frames = diagramLink.framesGiven();
  const int diagramPaints = behind.paintsOf(page->topology);
  ASSERT_TRUE(runUntil([&] {
    return diagramLink.framesGiven() > frames && behind.paintsOf(page->topology) > diagramPaints;
  })) << "the diagram's frames paint it again";
}
