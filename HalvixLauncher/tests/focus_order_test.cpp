// Tab round every page of the real delegate (offscreen, the fake backend answering): each stop draws the focus
// ring where its control is, stops follow the reading order (the title strip, the sidebar, then the page line by
// line from the top, a switch right after its row's text), and the scroll areas and page containers never hold it.
// The file chooser's sheet keeps Tab to itself.
#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonArray>
#include <QPointer>
#include <QDateTime>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <functional>

#include "FocusRingPixels.h"
#include "FocusRingTitles.h"
#include "KitTestSupport.h"
#include "home/FlightFeedList.h"
#include "home/FlightFeedPanel.h"
#include "home/FlightHeaderBar.h"
#include "home/FlightHomeController.h"
#include "home/FlightHomePage.h"
#include "kit/CompactSwitch.h"
#include "kit/DisplayLink.h"
#include "kit/KitFileChooser.h"
#include "kit/KitFocusRing.h"
#include "kit/SheetHost.h"
#include "library/HistoryOutline.h"
#include "library/LocalHistoryController.h"
#include "shell/HalvixLauncher.h"
#include "shell/ShellViews.h"
#include "shell/ShellWindow.h"
#include "topology/FlightTopology.h"
#include "support/BundleLauncher.h"
#include "support/InsideBundle.h"
#include "support/TempBundle.h"

using namespace testing_support;

namespace {

const char kScratchVariable[] = "HALVIX_FOCUS_ORDER_SCRATCH";

TempBundle& bundle() { return adoptedBundle(kScratchVariable); }

// A paired Mac with both capabilities on, two sessions, a plan, skills and an MCP server.
QJsonArray machine() {
  return {
      prefixed({"pairing-account"}, R"({"status":"PAIRED","account":{"displayName":"Lin"}})"),
      prefixed({"app-control", "--action", "status"}, R"({"running":true,"desktopEnabled":true,"commandsEnabled":true})"),
      prefixed({"app-history", "--action", "sessions"}, R"({"available":true,"sessions":[
        {"scope":"s1","sessionId":"one","latestAt":1773126000000,"projectPath":"/p/alpha","title":"first"},
        {"scope":"s2","sessionId":"two","latestAt":1773125000000,"projectPath":"/p/beta","title":"second"}]})"),
      prefixed({"app-history", "--action", "statistics"}, R"({"available":true,"total":1,"tools":[{"tool":"act","count":1}]})"),
      prefixed({"app-history", "--action", "plans"}, R"({"available":true,"plans":[{"record":"p1","goal":"ship","createdAt":1773126000000}]})"),
      prefixed({"app-history", "--action", "plan-detail"}, R"({"text":"ship it"})"),
      prefixed({"machine-library", "--action", "list"}, "{}"),
      prefixed({"machine-library", "--action", "scan"}, R"({"skills":[
        {"name":"alpha","path":"/s/alpha","source":"Codex","state":"available"}],
        "mcpServers":[{"name":"files","path":"/m/files.json","source":"Claude","state":"available"}]})"),
  };
}

// Where a control lies in its page as if nothing were scrolled: scrolling moves the content, not the order.
QRect unscrolledFrame(QWidget* control, QWidget* window) {
  QWidget* content = nullptr;
  QScrollArea* outer = nullptr;
  for (QWidget* at = control->parentWidget(); at && at != window; at = at->parentWidget()) {
    if (auto* area = qobject_cast<QScrollArea*>(at); area && area->widget() && area->widget()->isAncestorOf(control)) {
      outer = area;
      content = area->widget();
    }
  }
  if (!outer) return {control->mapTo(window, QPoint(0, 0)), control->size()};
  return {control->mapTo(content, QPoint(0, 0)) + outer->viewport()->mapTo(window, QPoint(0, 0)), control->size()};
}

struct Stop {
  QWidget* control;
  QRect frame;  // unscrolled, in the window
  int ringPixels;
  // Whether the ring left the control's title clear, in both looks and at scales 1 and 2.
  ::testing::AssertionResult titleClear = ::testing::AssertionSuccess();
};

class FocusOrder : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ensureApplication();
    KitFocusRing::install();
  }

  void SetUp() override {
    delegate = launchInActiveWindow(bundleLauncherEnvironment(bundle(), machine()));
    window = delegate->window();
    ASSERT_TRUE(pairingCardGone(*delegate));
    KitFocusRing::setKeyboardInUse(true);
  }

  struct Page {
    const char* page;
    std::function<bool()> open;
    // A control the page shows once its backend answered.
    const char* ready;
  };

  std::vector<Page> pages() {
    const auto session = [this] {
      auto& history = static_cast<LocalHistoryController&>(*delegate->historyController());
      return QTest::qWaitFor([&] { return history.rules().treeByScope().contains("s1"); }, 30000) &&
             (history.outline()->click(history.rules().treeByScope().value("s1")), true);
    };
    return {
        {"这台 Mac", [this] { delegate->openDevice(); return true; }, "全部"},
        {"设置", [this] { delegate->openShellSettings(); return true; }, "桌面控制开关"},
        {"Skills", [this] { delegate->openSkills(); return true; }, "Skills 列表"},
        {"MCP", [this] { delegate->openMcp(); return true; }, "MCP 列表"},
        {"会话历史", [this, session] { delegate->openHistory(); return session(); }, "查看操作记录"},
        {"任务计划", [this] { delegate->openPlans(); return true; }, "刷新"},
        {"工具结果脱敏", [this] { delegate->showToolPrivacyPage(); return true; }, "密码与口令脱敏开关"},
    };
  }

  // Opens the page and waits for what its backend answers.
  bool openPage(const Page& page) {
    if (!page.open()) return false;
    const auto readyShown = [&] {
      for (QWidget* view : window->findChildren<QWidget*>())
        if (view->isVisible() && view->accessibleName() == QString::fromUtf8(page.ready)) return true;
      return false;
    };
    const bool ready = QTest::qWaitFor(readyShown, 30000);
    EXPECT_TRUE(ready) << "no " << page.ready;
    return ready;
  }

  // Tab from the page just opened until the first stop comes back; each stop with the ring pixels it drew.
  std::vector<Stop> tabRound() {
    std::vector<Stop> stops;
    QImage before = window->grab().toImage();
    for (int press = 0; press < 120; ++press) {
      QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
      QTest::keyClick(target, Qt::Key_Tab);
      QWidget* control = QApplication::focusWidget();
      if (!control) break;
      const QImage now = window->grab().toImage();
      const QRect shown(control->mapTo(window, QPoint(0, 0)), control->size());
      const Stop stop{control, unscrolledFrame(control, window), newRingIn(before, now, shown.adjusted(-5, -5, 5, 5)).pixels,
                      ringClearOfTitle(control)};
      before = now;
      if (!stops.empty() && stop.control == stops.front().control && stop.frame == stops.front().frame &&
          (stops.size() > 1 && stop.control != stops.back().control))
        break;
      stops.push_back(stop);
    }
    return stops;
  }

  std::unique_ptr<HalvixLauncher> delegate;
  ShellWindow* window = nullptr;
};

std::string describe(const Stop& stop) {
  return std::string(stop.control->metaObject()->className()) + " \"" + stop.control->accessibleName().toStdString() + "\" at " +
         std::to_string(stop.frame.x()) + "," + std::to_string(stop.frame.y());
}

TEST_F(FocusOrder, EveryPageIsToured_InReadingOrder_WithTheRingAtEachStop) {
  for (const Page& page : pages()) {
    SCOPED_TRACE(page.page);
    ASSERT_TRUE(openPage(page));
    window->focusShownPage();
    const std::vector<Stop> stops = tabRound();
    ASSERT_GE(stops.size(), 10u);

    QWidget* strip = window->titlebar();
    QWidget* sidebar = delegate->sidebarView();
    const auto region = [&](const Stop& stop) { return strip->isAncestorOf(stop.control) ? 0 : sidebar->isAncestorOf(stop.control) ? 1 : 2; };
    // From the page, round to the title strip, the sidebar and back to the page.
    int changes = 0;
    for (std::size_t i = 1; i < stops.size(); ++i) changes += region(stops[i]) != region(stops[i - 1]);
    EXPECT_EQ(region(stops.front()), 2);
    EXPECT_EQ(changes, 2) << "the page, the title strip and the sidebar each in one stretch";
    for (std::size_t i = 0; i < stops.size(); ++i) {
      const Stop& stop = stops[i];
      EXPECT_GE(stop.ringPixels, 8) << describe(stop) << " shows no ring (stop " << i << " of " << stops.size() << ")";
      EXPECT_TRUE(stop.titleClear) << describe(stop);
      EXPECT_EQ(qobject_cast<QScrollArea*>(stop.control), nullptr) << describe(stop);
      if (i == 0 || region(stop) != region(stops[i - 1]) || stop.control == stops[i - 1].control) continue;
      const QRect& previous = stops[i - 1].frame;
      const bool sameLine = stop.frame.center().y() >= previous.top() && stop.frame.center().y() <= previous.bottom();
      EXPECT_TRUE(sameLine ? stop.frame.left() > previous.left() : stop.frame.top() > previous.top())
          << describe(stop) << " comes after " << describe(stops[i - 1]);
      // A switch comes right after the text of its own row.
      if (qobject_cast<CompactSwitch*>(stop.control)) EXPECT_TRUE(sameLine) << describe(stop);
    }
  }
}

// A stop of the keyboard: the control, and for a control with stops inside it (a list's boxes) the one it shows;
// named as it was when visited (a feed row may be gone by the time a failure is told).
struct StopKey {
  const void* id = nullptr;
  QPointer<QWidget> control;
  QRect part;
  std::string name;
  bool operator==(const StopKey& other) const { return id == other.id && part == other.part; }
};

StopKey stopNow() {
  QWidget* focus = QApplication::focusWidget();
  const auto* shape = dynamic_cast<const KitFocusShape*>(focus);
  return {focus, focus, shape ? shape->focusRingMask().boundingRect().toAlignedRect() : QRect(),
          focus ? std::string(focus->metaObject()->className()) + " \"" + focus->accessibleName().toStdString() + "\"" : "nothing"};
}

std::string describe(const StopKey& stop) { return stop.name; }

// Tab and Shift+Tab go round the same stops in opposite orders, each once, on every page with its scroll areas
// scrolled to their middles and, on the device page, calls arriving between the presses; the stops inside a scroll
// area come one after another, whatever part of the area is scrolled away.
TEST_F(FocusOrder, TabAndShiftTabGoRoundTheSameStopsBothWaysWithEachScrollAreaInOneStretch) {
  auto* feed = window->findChild<FlightFeedPanel*>();
  ASSERT_NE(feed, nullptr);
  int calls = 0;
  const auto callArrives = [&] {
    FlightFeedItem item;
    item.callId = QStringLiteral("call-%1").arg(++calls);
    item.tool = QStringLiteral("observe");
    item.phase = calls % 3 ? QStringLiteral("started") : QStringLiteral("returned");
    item.ts = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    feed->upsert(item, true);
    DisplayLink::runFrame();
  };
  const auto press = [&](bool next) {
    callArrives();
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    QTest::keyClick(target, Qt::Key_Tab, next ? Qt::NoModifier : Qt::ShiftModifier);
    return stopNow();
  };
  // From the stop with the keyboard round until it comes back; empty when it never does.
  const auto round = [&](bool next) {
    const StopKey start = stopNow();
    std::vector<StopKey> stops{start};
    for (int presses = 0; presses < 300; ++presses) {
      const StopKey at = press(next);
      if (at == start) return stops;
      stops.push_back(at);
    }
    ADD_FAILURE() << (next ? "Tab" : "Shift+Tab") << " never came back to " << describe(start);
    return std::vector<StopKey>{};
  };

  for (const Page& page : pages()) {
    SCOPED_TRACE(page.page);
    for (int i = 0; i < 40; ++i) callArrives();
    ASSERT_TRUE(openPage(page));
    for (QScrollArea* area : window->findChildren<QScrollArea*>()) {
      if (!area->isVisible()) continue;
      for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
        bar->setValue((bar->minimum() + bar->maximum()) / 2);
    }
    window->focusShownPage();
    press(true);  // onto the page's first stop

    const std::vector<StopKey> forward = round(true);
    ASSERT_GE(forward.size(), 10u);
    for (auto at = forward.begin(); at != forward.end(); ++at)
      EXPECT_EQ(std::find(at + 1, forward.end(), *at), forward.end()) << describe(*at) << " visited twice in one round";
    if (std::string(page.page) == "这台 Mac") {
      EXPECT_EQ(std::count_if(forward.begin(), forward.end(), [&](const StopKey& stop) { return feed->list->isAncestorOf(stop.control); }), 1)
          << "the feed's list is one stop";
    }
    std::vector<StopKey> backward = round(false);
    ASSERT_FALSE(backward.empty());
    // Backwards from the same start: the start, then the others in reverse.
    std::reverse(backward.begin() + 1, backward.end());
    EXPECT_EQ(backward, forward);
    if (backward != forward) {
      for (std::size_t i = 0; i < std::max(forward.size(), backward.size()); ++i)
        ADD_FAILURE() << i << ": " << (i < forward.size() ? describe(forward[i]) : "-") << " / "
                      << (i < backward.size() ? describe(backward[i]) : "-");
    }

    // The stops of each scroll area form one stretch of the round.
    for (QScrollArea* area : window->findChildren<QScrollArea*>()) {
      if (!area->isVisible()) continue;
      std::vector<bool> inside;
      for (const StopKey& stop : forward) inside.push_back(area->isAncestorOf(stop.control));
      int starts = 0;
      for (std::size_t i = 0; i < inside.size(); ++i) starts += inside[i] && !inside[(i + inside.size() - 1) % inside.size()];
      EXPECT_LE(starts, 1) << "the stops of the scroll area at " << area->mapTo(window, QPoint(0, 0)).y() << " come in "
                           << starts << " stretches";
    }
  }
}

// On 这台 Mac the diagram is one stop, right after the header's controls and right before the feed's, whatever
// cards it shows; its ring was judged at the stop like every other's.
TEST_F(FocusOrder, TheDiagramIsOneStopBetweenTheHeaderAndTheFeed) {
  delegate->openDevice();
  FlightHomePage& home = *static_cast<FlightHomeController&>(delegate->flightHomeArea()).page();
  ASSERT_TRUE(QTest::qWaitFor([&] { return home.topology->isVisible() && home.header->isVisible(); }, 30000));
  window->focusShownPage();
  const std::vector<Stop> stops = tabRound();
  std::vector<std::size_t> atDiagram;
  for (std::size_t i = 0; i < stops.size(); ++i)
    if (stops[i].control == home.topology) atDiagram.push_back(i);
  ASSERT_EQ(atDiagram.size(), 1u) << "the diagram is one stop";
  const std::size_t i = atDiagram.front();
  ASSERT_GT(i, 0u);
  ASSERT_LT(i + 1, stops.size());
  EXPECT_TRUE(home.header->isAncestorOf(stops[i - 1].control)) << describe(stops[i - 1]) << " comes before the diagram";
  EXPECT_TRUE(home.feed->isAncestorOf(stops[i + 1].control)) << describe(stops[i + 1]) << " comes after the diagram";
  EXPECT_GE(stops[i].ringPixels, 8) << "the diagram shows no ring";
}

TEST_F(FocusOrder, TheChoosersSheetKeepsTabToItself) {
  delegate->openSkills();
  FileChooserOptions options;
  options.message = QStringLiteral("选择文件夹");
  beginFileChooser(window, options, [](const std::optional<QString>&) {});
  QWidget* sheet = SheetHost::attachedSheet(window);
  ASSERT_NE(sheet, nullptr);
  const std::vector<Stop> stops = tabRound();
  ASSERT_GE(stops.size(), 3u);
  for (const Stop& stop : stops) {
    EXPECT_TRUE(sheet->isAncestorOf(stop.control)) << describe(stop);
    EXPECT_GE(stop.ringPixels, 8) << describe(stop) << " shows no ring";
  }
  SheetHost::endSheet(sheet, KitFileChooser::cancelledResponse);
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = rerunInsideBundle(argc, argv, kScratchVariable, "focus_order_test")) return *status;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
