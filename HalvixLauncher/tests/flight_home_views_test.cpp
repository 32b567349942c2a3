// The flight home's feed panel, header and status bars, banner and toast as widgets, offscreen, on a stepped
// clock and a manual scheduler.
#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "FlightHomeTestSupport.h"
#include "FocusRingPixels.h"
#include "KitTestSupport.h"
#include "home/FlightBanner.h"
#include "home/FlightFeedList.h"
#include "home/FlightFeedPanel.h"
#include "home/FlightHeaderBar.h"
#include "home/FlightPlainButton.h"
#include "home/FlightStatusBar.h"
#include "kit/DisplayLink.h"
#include "kit/FlightToast.h"
#include "kit/KitFocusRing.h"
#include "kit/KitLabel.h"
#include "kit/OverlayScroller.h"
#include "kit/WrappingLabel.h"

using namespace flight_home_testing;

namespace {

FlightFeedItem call(const QString& id, const QString& phase = QStringLiteral("started")) {
  FlightFeedItem item;
  item.callId = id;
  item.tool = QStringLiteral("read_file");
  item.phase = phase;
  return item;
}

QStringList ids(const std::vector<FeedRow*>& rows) {
  QStringList result;
  for (const FeedRow* row : rows) result << row->item().callId;
  return result;
}

struct WithApplication {
  WithApplication() { ensureApplication(); }
};

// Shown offscreen: a hidden widget lays itself out only once it is shown.
struct FeedWorld : WithApplication {
  FeedWorld() {
    panel.resize(360, 600);
    panel.show();
  }
  SteppedClock clock;
  FlightFeedPanel panel{nullptr, &clock};
};

}  // namespace

TEST(FlightFeedPanel, SixtyOneCallsKeepSixtyAndASecondEventUpdatesInPlace) {
  FeedWorld world;
  for (int i = 0; i < 61; ++i) world.panel.upsert(call(QStringLiteral("c%1").arg(i)), false);
  ASSERT_EQ(world.panel.rows().size(), 60u);
  EXPECT_EQ(world.panel.rows().front()->item().callId, "c60");
  EXPECT_EQ(world.panel.rows().back()->item().callId, "c1");  // c0, the oldest, went

  FlightFeedItem first = call(QStringLiteral("c30"));
  FlightFeedItem known = first;
  known.ts = world.clock.wall - 5;
  known.clientName = QStringLiteral("Claude");
  world.panel.upsert(known, false);
  FlightFeedItem later = call(QStringLiteral("c30"), QStringLiteral("returned"));
  later.ts = world.clock.wall;
  later.durationMs = 1540;
  world.panel.upsert(later, true);
  const auto& rows = world.panel.rows();
  EXPECT_EQ(rows.size(), 60u);
  const auto row = std::find_if(rows.begin(), rows.end(), [](FeedRow* r) { return r->item().callId == "c30"; });
  ASSERT_NE(row, rows.end());
  EXPECT_EQ(row - rows.begin(), 30);  // held its place
  EXPECT_EQ((*row)->item().ts, known.ts);
  EXPECT_EQ((*row)->item().clientName, QStringLiteral("Claude"));
  EXPECT_EQ((*row)->item().phase, "returned");
  EXPECT_EQ((*row)->duration->text(), QStringLiteral("1.5\u202Fs"));
}

TEST(FlightFeedPanel, DurationsAndRoutes) {
  FeedWorld world;
  struct Case {
    FlightFeedItem item;
    QString duration;
    QString route;
  };
  FlightFeedItem queued = call("a", "acked");
  queued.startedAt = world.clock.wall - 3;
  FlightFeedItem running = call("b", "started");
  running.startedAt = world.clock.wall - 0.3;
  running.clientName = QStringLiteral("  \n");
  running.conversation = QStringLiteral("重构");
  running.machineName = QStringLiteral("mini");
  running.project = QStringLiteral("");
  FlightFeedItem noStart = call("c", "started");
  FlightFeedItem doneNoDuration = call("d", "delivered");
  FlightFeedItem markup = call("e", "returned");
  markup.clientName = QStringLiteral("<b>x</b> & y");
  markup.durationMs = 12.4;
  for (const Case& c : {Case{queued, "排队", "—"}, Case{running, "300\u202Fms", "重构 → mini"},
                        Case{noStart, "—", "—"}, Case{doneNoDuration, "—", "—"},
                        Case{markup, "12\u202Fms", "<b>x</b> & y"}}) {
    world.panel.upsert(c.item, false);
    const FeedRow* row = world.panel.rows().front();
    EXPECT_EQ(row->duration->text(), c.duration) << c.item.callId.toStdString();
    EXPECT_EQ(row->route->text(), c.route) << c.item.callId.toStdString();
  }
  // The 0.4 s pass moves a running call's clock.
  world.clock.advance(2);
  world.panel.refreshDurations();
  const auto& rows = world.panel.rows();
  EXPECT_EQ(rows[3]->duration->text(), QStringLiteral("2.3\u202Fs"));
}

TEST(FlightFeedPanel, TabsNodeFiltersNoticeAndEmptyStates) {
  FeedWorld world;
  FlightFeedPanel& panel = world.panel;
  EXPECT_EQ(panel.emptyTitle->text(), "暂无通讯");
  panel.setRelay(FlightRelayState::offline);
  EXPECT_EQ(panel.emptyTitle->text(), "中继已关闭");
  panel.setUnpaired(true);
  EXPECT_EQ(panel.emptyTitle->text(), "未登录");
  EXPECT_EQ(panel.emptySubtitle->text(), "用配对码登录此 Mac");
  panel.setConnectionMessage(QStringLiteral("凭据已失效"));
  EXPECT_EQ(panel.emptyTitle->text(), "暂无法接收通讯");
  EXPECT_EQ(panel.emptySubtitle->text(), "凭据已失效");
  panel.setConnectionMessage(std::nullopt);
  panel.setUnpaired(false);

  FlightFeedItem live = call("live", "started");
  live.bindingId = QStringLiteral("b1");
  FlightFeedItem done = call("done", "returned");
  done.bindingId = QStringLiteral("b2");
  FlightFeedItem bad = call("bad", "error");
  bad.bindingId = QStringLiteral("b1");
  for (const auto& item : {live, done, bad}) panel.upsert(item, false);

  struct Case {
    int tab;
    std::optional<FlightFeedPanel::NodeFilter> node;
    QStringList shown;
  };
  using Filter = FlightFeedPanel::NodeFilter;
  for (const Case& c : {Case{0, {}, {"bad", "done", "live"}}, Case{1, {}, {"live"}}, Case{2, {}, {"bad"}},
                        Case{0, Filter{"direct", "b1", "直连"}, {"bad", "live"}},
                        Case{1, Filter{"binding", "b2", "绑定"}, {}},
                        Case{0, Filter{"galaxy", "b1", "?"}, {}}}) {
    panel.selectFilter(c.tab);
    panel.setNodeFilter(c.node);
    EXPECT_EQ(ids(panel.visibleRows()), c.shown) << c.tab;
    EXPECT_EQ(panel.scroll->isHidden(), c.shown.isEmpty());
    if (c.shown.isEmpty()) EXPECT_EQ(panel.emptyTitle->text(), "没有符合条件的记录");
    EXPECT_EQ(panel.clearNode->isHidden(), !c.node);
    EXPECT_EQ(panel.notice->text(), c.node ? "筛选：" + c.node->label : QString());
  }
  // The connection message wins the notice over the node filter.
  panel.setNodeFilter(Filter{"direct", "b1", "直连"});
  panel.setConnectionMessage(QStringLiteral("中继暂时不可达"));
  EXPECT_EQ(panel.notice->text(), "中继暂时不可达");
}

TEST(FlightFeedPanel, EscapeOnTheKeyboardsRowClearsTheNodeFilterAndHoverHighlights) {
  FeedWorld world;
  FlightFeedItem item = call("k");
  item.conversationId = QStringLiteral("v7");
  world.panel.upsert(item, false);
  FeedRow* row = world.panel.rows().front();
  QApplication::setActiveWindow(&world.panel);
  world.panel.list->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(world.panel.list->currentRow(), row);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(world.panel.list, &escape);  // no callback: nothing happens
  int cleared = 0;
  std::vector<std::optional<QString>> highlighted;
  world.panel.onClearNodeFilter = [&] { ++cleared; };
  world.panel.onHighlightConversation = [&](const std::optional<QString>& id) { highlighted.push_back(id); };
  QCoreApplication::sendEvent(world.panel.list, &escape);
  EXPECT_EQ(cleared, 1);
  world.panel.list->clearFocus();
  EXPECT_EQ(highlighted, (std::vector<std::optional<QString>>{std::nullopt}));
  highlighted.clear();
  sendEnter(row);
  sendLeave(row);
  EXPECT_EQ(highlighted, (std::vector<std::optional<QString>>{QStringLiteral("v7"), std::nullopt}));
}

TEST(FlightFeedPanel, APanelDestroyedWithTheKeyboardOnItsListTellsNobody) {
  ensureApplication();
  SteppedClock clock;
  auto* panel = new FlightFeedPanel(nullptr, &clock);
  panel->resize(360, 300);
  panel->show();
  FlightFeedItem item = call("k");
  item.conversationId = QStringLiteral("v7");
  panel->upsert(item, false);
  QApplication::setActiveWindow(panel);
  panel->list->setFocus(Qt::TabFocusReason);
  ASSERT_NE(panel->list->currentRow(), nullptr);
  int told = 0;
  panel->onHighlightConversation = [&](const std::optional<QString>&) { ++told; };
  delete panel;
  EXPECT_EQ(told, 0);
}

// The list is one keyboard stop: its rows take no focus of their own, the arrows and the page keys move the row
// with the keyboard (which the diagram is told of, and which draws the ring), and that row stays the same call, at
// the same place on screen, while calls arrive above it; pushed out, the row at its place takes over.
TEST(FlightFeedPanel, TheListIsOneStopWhoseRowMovesByTheKeysAndKeepsItsPlaceAsCallsArrive) {
  FeedWorld world;
  FlightFeedPanel& panel = world.panel;
  panel.resize(360, 300);  // a 40-point header over five 50-point rows and a part
  for (int i = 0; i < 20; ++i) {
    FlightFeedItem item = call(QStringLiteral("c%1").arg(i));
    item.conversationId = QStringLiteral("v%1").arg(i);
    panel.upsert(item, false);
  }
  QCoreApplication::sendPostedEvents(&panel, QEvent::LayoutRequest);
  QApplication::setActiveWindow(&panel);
  KitFocusRing::setKeyboardInUse(true);
  for (FeedRow* row : panel.rows()) EXPECT_EQ(row->focusPolicy(), Qt::NoFocus);
  std::vector<std::optional<QString>> highlighted;
  panel.onHighlightConversation = [&](const std::optional<QString>& id) { highlighted.push_back(id); };
  panel.list->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(panel.list->hasFocus());
  const auto current = [&] { return panel.list->currentRow() ? panel.list->currentRow()->item().callId : QString(); };
  EXPECT_EQ(current(), "c19");
  QScrollBar* bar = panel.scroll->verticalScrollBar();
  const auto inSight = [&](FeedRow* row) {
    return row->y() >= bar->value() && row->y() + row->height() <= bar->value() + panel.scroll->viewport()->height();
  };
  const struct {
    Qt::Key key;
    const char* to;
  } moves[] = {{Qt::Key_Down, "c18"}, {Qt::Key_Down, "c17"}, {Qt::Key_Up, "c18"},  {Qt::Key_End, "c0"},
               {Qt::Key_Down, "c0"},  {Qt::Key_Home, "c19"}, {Qt::Key_Up, "c19"},  {Qt::Key_PageDown, "c14"},
               {Qt::Key_PageDown, "c9"}, {Qt::Key_PageUp, "c14"}};
  for (const auto& move : moves) {
    QTest::keyClick(panel.list, move.key);
    EXPECT_EQ(current(), move.to) << QKeySequence(move.key).toString().toStdString();
    EXPECT_TRUE(inSight(panel.list->currentRow())) << move.to;
    EXPECT_EQ(highlighted.back(), QString(move.to).replace('c', 'v'));
  }

  // The ring is on the keyboard's row, drawn by the row.
  FeedRow* keyboardRow = panel.list->currentRow();
  const QImage with = panel.grab().toImage();
  KitFocusRing::setKeyboardInUse(false);
  const QImage without = panel.grab().toImage();
  KitFocusRing::setKeyboardInUse(true);
  const QRect rowFrame(keyboardRow->mapTo(&panel, QPoint(0, 0)), keyboardRow->size());
  EXPECT_GE(newRingIn(without, with, rowFrame).pixels, 100);
  EXPECT_EQ(newRingIn(without, with, QRect(QPoint(0, 0), panel.size())).box, newRingIn(without, with, rowFrame).box);

  // Calls arriving keep the row under the keyboard where it is on screen.
  const int shownAt = keyboardRow->y() - bar->value();
  for (int i = 20; i < 23; ++i) panel.upsert(call(QStringLiteral("c%1").arg(i)), false);
  QCoreApplication::sendPostedEvents(&panel, QEvent::LayoutRequest);
  EXPECT_EQ(current(), "c14");
  EXPECT_EQ(keyboardRow->y() - bar->value(), shownAt);

  // On the oldest row, the next call pushes it out: the row now at its place, the new oldest, takes the keyboard.
  QTest::keyClick(panel.list, Qt::Key_End);
  for (int i = 23; i < 64; ++i) panel.upsert(call(QStringLiteral("c%1").arg(i)), false);
  ASSERT_EQ(current(), "c4");
  panel.upsert(call("c64"), false);
  EXPECT_EQ(current(), "c5");
  EXPECT_EQ(panel.rows().size(), 60u);
  EXPECT_EQ(highlighted.back(), QStringLiteral("v5"));
}

TEST(FlightFeedPanel, CompactHeaderThresholdAndPlacement) {
  FeedWorld world;
  FlightFeedPanel& panel = world.panel;
  panel.resize(400, 500);
  EXPECT_FALSE(panel.compact());
  EXPECT_EQ(panel.header->height(), 40);
  panel.resize(200, 500);
  EXPECT_TRUE(panel.compact());
  EXPECT_EQ(panel.header->height(), 70);
  EXPECT_EQ(panel.tabs.front()->geometry().topLeft(), QPoint(10, 39));

  std::vector<FlightFeedPanel::Placement> told;
  panel.onPlacementChange = [&](FlightFeedPanel::Placement p) { told.push_back(p); };
  for (const QString& raw : {"bottom", "bottom", "Right", "right"}) panel.selectPlacement(raw);
  EXPECT_EQ(told, (std::vector{FlightFeedPanel::Placement::bottom, FlightFeedPanel::Placement::right}));
  EXPECT_EQ(FlightFeedPanel::placementFromRawValue("automatic"), FlightFeedPanel::Placement::automatic);
  EXPECT_FALSE(FlightFeedPanel::placementFromRawValue("top"));
}

// The paints and moves one widget receives.
struct RowWatch : QObject {
  int paints = 0;
  int moves = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    paints += event->type() == QEvent::Paint;
    moves += event->type() == QEvent::Move;
    return false;
  }
};

TEST(FlightFeedPanel, AFlashRepaintsItsRowOnlyWhenItsWashChanges) {
  ReduceMotionScope motion(false);
  FeedWorld world;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&world.panel));
  world.panel.upsert(call("k"), true);
  DisplayLink::runFrame();  // in sight, the call shows on the next display frame
  FeedRow* row = world.panel.rows().front();
  EXPECT_GT(row->flashAlpha, 0);
  RowWatch watch;
  row->installEventFilter(&watch);
  // A second of display frames, the row painted as each one leaves it.
  for (int i = 0; i < 60; ++i) {
    world.clock.advance(1.0 / 60);
    DisplayLink::runFrame();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
  }
  EXPECT_EQ(row->flashAlpha, 0);
  EXPECT_FALSE(row->flashStarted);
  EXPECT_GE(watch.paints, 5) << "the wash fades in steps";
  EXPECT_LE(watch.paints, 19) << "at most once for each of the wash's alpha steps, not on every frame";
  const int faded = watch.paints;
  for (int i = 0; i < 10; ++i) {
    world.clock.advance(1.0 / 60);
    DisplayLink::runFrame();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
  }
  EXPECT_EQ(watch.paints, faded);
}

// Paint events reaching the feed panel or anything inside it.
struct FeedPaints : QObject {
  explicit FeedPaints(QWidget& feed) : feed(feed) { qApp->installEventFilter(this); }
  ~FeedPaints() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(watched);
      count += widget == &feed || feed.isAncestorOf(widget);
    }
    return false;
  }
  // The paint events the posted work brings (an update pass of the window among it); events posted while it is
  // delivered wait for the next delivery, so a few rounds.
  int afterPostedWork() {
    count = 0;
    for (int round = 0; round < 3; ++round) QCoreApplication::sendPostedEvents();
    return count;
  }
  // The paint events of the update pass a display frame ends with (the diagram's repaint in it).
  int framePass() {
    count = 0;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    return count;
  }
  QWidget& feed;
  int count = 0;
};

TEST(FlightFeedPanel, InSightItPaintsOnlyInDisplayFramesAndOnlyWhenSomethingChanged) {
  ReduceMotionScope motion(false);
  FeedWorld world;
  FlightFeedPanel& panel = world.panel;
  panel.resize(360, 300);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  FeedPaints paints(panel);
  // One display frame: the feed's paints in the frame's pass, and none after it.
  const auto frame = [&] {
    world.clock.advance(1.0 / 60);
    DisplayLink::runFrame();
    const int painted = paints.framePass();
    EXPECT_EQ(paints.afterPostedWork(), 0) << "a second pass after the frame";
    return painted;
  };
  frame();
  const auto done = [](const QString& id) {
    FlightFeedItem item = call(id, QStringLiteral("delivered"));
    item.durationMs = 120;
    return item;
  };

  // Calls arriving between frames, new rows and the notice: nothing shows before the frame, all of it in it.
  for (int i = 0; i < 8; ++i) panel.upsert(done(QStringLiteral("c%1").arg(i)), true);
  panel.setConnectionMessage(QStringLiteral("中继暂时不可达"));
  EXPECT_EQ(paints.afterPostedWork(), 0);
  EXPECT_TRUE(panel.rows().empty()) << "taken in, waiting for the frame";
  EXPECT_GT(frame(), 0);
  ASSERT_EQ(panel.rows().size(), 8u);
  EXPECT_EQ(panel.rows().front()->item().callId, "c7");
  EXPECT_EQ(panel.rows()[1]->y(), 50) << "placed in the frame";
  EXPECT_EQ(panel.notice->text(), "中继暂时不可达");
  EXPECT_GT(panel.rows().front()->flashAlpha, 0);

  // The flashes fade on frames; once they are over, frames with nothing new paint nothing.
  for (int i = 0; i < 50; ++i) frame();
  EXPECT_EQ(panel.rows().front()->flashAlpha, 0);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(frame(), 0) << "frame " << i << " with nothing changed";

  // The same call again, and the notice set to what it shows: nothing changed, nothing painted.
  panel.upsert(done(QStringLiteral("c3")), false);
  panel.setConnectionMessage(QStringLiteral("中继暂时不可达"));
  EXPECT_EQ(paints.afterPostedWork(), 0);
  EXPECT_EQ(frame(), 0);

  // A visible row changing phase shows its new label whole, in the frame.
  FeedRow* row = panel.rows()[2];
  FlightFeedItem failed = call(row->item().callId, QStringLiteral("error"));
  failed.failedAt = QStringLiteral("relay");
  panel.upsert(failed, false);
  EXPECT_EQ(paints.afterPostedWork(), 0);
  EXPECT_NE(row->phase->text(), "下发失败");
  EXPECT_GT(frame(), 0);
  EXPECT_EQ(row->phase->text(), "下发失败");
  EXPECT_TRUE(row->phase->fitsWithoutTruncation());

  // A tab chosen between frames: the list, the tabs' look and the scroller change together in the next frame.
  const OverlayScroller* scroller = OverlayScroller::of(panel.scroll);
  ASSERT_NE(scroller, nullptr);
  EXPECT_TRUE(scroller->isVisible());
  panel.selectFilter(2);
  EXPECT_EQ(paints.afterPostedWork(), 0);
  EXPECT_GT(frame(), 0);
  EXPECT_EQ(ids(panel.visibleRows()), QStringList{row->item().callId});
  EXPECT_FALSE(scroller->isVisible()) << "one row needs no scroller";
  panel.selectFilter(0);
  EXPECT_GT(frame(), 0);
  EXPECT_TRUE(scroller->isVisible());

  // A reader who scrolled keeps the row under their eyes when a burst lands in one frame.
  for (int i = 8; i < 20; ++i) panel.upsert(done(QStringLiteral("c%1").arg(i)), false);
  frame();
  QScrollBar* bar = panel.scroll->verticalScrollBar();
  bar->setValue(175);
  paints.afterPostedWork();
  FeedRow* read = panel.rows()[4];
  const int before = read->y() - bar->value();
  for (int i = 20; i < 23; ++i) panel.upsert(done(QStringLiteral("c%1").arg(i)), false);
  EXPECT_EQ(paints.afterPostedWork(), 0);
  EXPECT_GT(frame(), 0);
  EXPECT_EQ(panel.rows()[7], read);
  EXPECT_EQ(read->y() - bar->value(), before);
}

TEST(FlightFeedPanel, OutOfSightCallsAreTakenInAtOnceWithoutWakingTheDisplayClock) {
  FeedWorld world;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&world.panel));
  world.panel.upsert(call("seen"), false);
  world.panel.hide();
  EXPECT_EQ(world.panel.rows().size(), 1u) << "what waited for a frame is made when the panel goes";
  // Display clock ticks while the hidden panel takes calls in.
  struct Ticks : QObject {
    int count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
      count += event->type() == QEvent::Timer && watched->objectName() == QLatin1String("displayClock");
      return false;
    }
  } ticks;
  qApp->installEventFilter(&ticks);
  for (int i = 0; i < 5; ++i) {
    world.panel.upsert(call(QStringLiteral("c%1").arg(i)), true);
    QTest::qWait(20);
  }
  qApp->removeEventFilter(&ticks);
  EXPECT_EQ(ticks.count, 0);
  ASSERT_EQ(world.panel.rows().size(), 6u);
  EXPECT_EQ(world.panel.rows().front()->item().callId, "c4");
}

TEST(FlightFeedPanel, RowsArePlacedOnceABurstOfEventsIsIn) {
  FeedWorld world;
  world.panel.upsert(call("first"), false);
  QCoreApplication::sendPostedEvents(&world.panel, QEvent::LayoutRequest);
  FeedRow* first = world.panel.rows().front();
  RowWatch watch;
  first->installEventFilter(&watch);
  for (int i = 0; i < 20; ++i) world.panel.upsert(call(QStringLiteral("c%1").arg(i)), false);
  EXPECT_EQ(watch.moves, 0) << "nothing moves while the burst comes in";
  QCoreApplication::sendPostedEvents(&world.panel, QEvent::LayoutRequest);
  EXPECT_EQ(watch.moves, 1);
  EXPECT_EQ(first->y(), 20 * 50);
}

TEST(FlightFeedPanel, TheDurationPassWaitsWhileThePanelIsOutOfSight) {
  FeedWorld world;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&world.panel));
  FlightFeedItem item = call("k");
  item.startedAt = world.clock.wall;
  world.panel.upsert(item, false);
  DisplayLink::runFrame();
  FeedRow* row = world.panel.rows().front();
  const QString shown = row->duration->text();
  world.panel.hide();
  world.clock.advance(3);
  DisplayLink::runFrame();
  EXPECT_EQ(row->duration->text(), shown);
  world.panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&world.panel));
  DisplayLink::runFrame();
  EXPECT_NE(row->duration->text(), shown) << "a pass runs once the panel is seen again";
}

TEST(FlightFeedPanel, AScrolledListKeepsItsRowInPlace) {
  FeedWorld world;
  FlightFeedPanel& panel = world.panel;
  panel.resize(360, 300);
  for (int i = 0; i < 20; ++i) panel.upsert(call(QStringLiteral("c%1").arg(i)), false);
  QCoreApplication::sendPostedEvents(&panel, QEvent::LayoutRequest);  // the burst is in: the rows are placed
  QScrollBar* bar = panel.scroll->verticalScrollBar();
  bar->setValue(175);  // c15's row starts at 150, 25 pt above the top
  const double before = panel.rows()[5]->y() - bar->value();
  panel.upsert(call("new"), false);
  EXPECT_EQ(panel.rows()[6]->item().callId, "c14");
  EXPECT_NEAR(panel.rows()[6]->y() - bar->value(), before + 0, 1);  // c14 was at index 5 before
  // At the top the newest simply shows first.
  bar->setValue(0);
  panel.upsert(call("newer"), false);
  EXPECT_EQ(bar->value(), 0);
}

TEST(FlightFeedPanel, AVisibleRowThatChangesPhaseShowsItsWholeLabel) {
  // The rows fit without scrolling, so nothing resizes them: the new phase alone has to lay the row out again.
  FeedWorld world;
  FlightFeedPanel& panel = world.panel;
  panel.resize(296, 600);  // the feed on the right of a wide window
  struct Case {
    QString from, to;
    std::optional<QString> failedAt;
    QString label;
  };
  for (const Case& c : {Case{"received", "acked", {}, "已确认 · 排队"}, Case{"dispatched", "error", "relay", "下发失败"},
                        Case{"started", "timeout", {}, "观察超时 · 可能仍在执行"},
                        Case{"received", "canceled", {}, "观察已取消 · 可能仍在执行"},
                        Case{"timeout", "delivered", {}, "已送达"}}) {
    panel.clear();
    FlightFeedItem item = call(QStringLiteral("k"), c.from);
    item.ts = world.clock.wall;
    panel.upsert(item, false);
    panel.upsert(call(QStringLiteral("other"), QStringLiteral("started")), false);
    FeedRow* row = panel.rows().back();
    item.phase = c.to;
    item.failedAt = c.failedAt;
    panel.upsert(item, true);
    ASSERT_EQ(panel.scroll->verticalScrollBar()->maximum(), 0) << "the rows must fit without scrolling";
    const std::string name = (c.from + " → " + c.to).toStdString();
    EXPECT_EQ(row->phase->text(), c.label) << name;
    EXPECT_TRUE(row->phase->fitsWithoutTruncation()) << name << ": shows " << row->phase->displayedText().toStdString();
    EXPECT_EQ(row->phase->geometry().right() + 1, row->width() - 14) << name;
    // The tool's name gives way to a longer label and takes the room back from a shorter one.
    EXPECT_EQ(row->tool->geometry().right() + 1 + 8, row->phase->geometry().left()) << name;
  }
}

TEST(FlightFeedPanel, TheConnectionNoticeWrapsToTwoLinesInTheNarrowestFeed) {
  FeedWorld world;
  FlightFeedPanel& panel = world.panel;
  panel.resize(190, 500);  // the right-hand feed is never narrower
  WrappingLabel* notice = panel.notice;
  // Rows of the notice's band that hold ink of its text colour.
  const auto inkedRows = [notice] {
    const QImage image = notice->grab().toImage();
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (qAlpha(image.pixel(x, y)) > 0 && qGray(image.pixel(x, y)) != qGray(image.pixel(0, 0))) {
          rows.push_back(y);
          break;
        }
      }
    }
    return rows;
  };

  panel.setConnectionMessage(QStringLiteral("云端连接已断开，正在等待网络恢复"));
  ASSERT_FALSE(notice->isHidden());
  EXPECT_EQ(notice->geometry(), QRect(14, panel.header->height() + 3, 190 - 28, 38 - 4));
  const double line = QFontMetricsF(notice->font()).height();
  EXPECT_GT(notice->heightForWidth(notice->width()), 1.5 * line);
  EXPECT_LE(notice->heightForWidth(notice->width()), notice->height());
  EXPECT_TRUE(notice->fitsWithinLineLimit(notice->width()));
  std::vector<int> rows = inkedRows();
  ASSERT_FALSE(rows.empty());
  EXPECT_LT(rows.front(), notice->height() / 2) << "a first line in the upper half";
  EXPECT_GE(rows.back(), notice->height() / 2) << "a second line in the lower half";

  // A message that needs more keeps to two lines, cut at the tail of the second.
  panel.setConnectionMessage(QStringLiteral("云端连接已断开，正在等待网络恢复；恢复后会自动重新连接并补齐这段时间内的调用记录"));
  EXPECT_FALSE(notice->fitsWithinLineLimit(notice->width()));
  EXPECT_LE(notice->heightForWidth(notice->width()), notice->height());
  EXPECT_LT(notice->heightForWidth(notice->width()), 2.5 * line);

  // A node filter's one line sits in the middle of its smaller band.
  panel.setConnectionMessage(std::nullopt);
  panel.setNodeFilter(FlightFeedPanel::NodeFilter{"binding", "b1", "proj"});
  EXPECT_EQ(notice->height(), 28 - 4);
  rows = inkedRows();
  ASSERT_FALSE(rows.empty());
  EXPECT_NEAR((rows.front() + rows.back()) / 2.0, notice->height() / 2.0, 3);
}

TEST(FlightHeaderBar, ColumnsByWidthWithFallback) {
  ensureApplication();
  FlightHeaderBar bar;
  bar.show();
  bar.setMachineName(QStringLiteral("lin-mbp"), QStringLiteral(""));
  EXPECT_EQ(bar.subtitle->text(), "lin-mbp");
  bar.setMachineName(QStringLiteral("lin-mbp"), QStringLiteral("relay.example"));
  EXPECT_EQ(bar.subtitle->text(), "lin-mbp · relay relay.example");
  bar.update({3, 2, 1, 40, 1540});
  EXPECT_EQ(bar.values[4]->text(), QStringLiteral("1.5\u202Fs"));
  EXPECT_EQ(bar.values[0]->text(), "3");
  bar.update({std::nullopt, 2, 1, 40, std::nullopt});
  EXPECT_EQ(bar.values[0]->text(), "—");
  EXPECT_EQ(bar.values[4]->text(), "—");
  for (auto [width, columns] : {std::pair{620, 0}, {621, 3}, {1040, 3}, {1041, 5}}) {
    bar.resize(width, 64);
    EXPECT_EQ(bar.columnCount(), columns) << width;
    EXPECT_EQ(bar.values[3]->isHidden(), columns < 5) << width;
  }
  // A long subtitle leaves no room for five columns: three, then none.
  bar.setMachineName(QString(80, QLatin1Char('m')), QStringLiteral("relay.example"));
  bar.resize(1041, 64);
  EXPECT_EQ(bar.columnCount(), 3);
  bar.setMachineName(QString(200, QLatin1Char('m')), std::nullopt);
  bar.resize(1041, 64);
  EXPECT_EQ(bar.columnCount(), 0);
  EXPECT_LE(bar.subtitle->geometry().right(), 1041 - 40);
}

TEST(FlightStatusBar, TextsOfAnUpdate) {
  ensureApplication();
  FlightStatusBar bar;
  bar.show();
  EXPECT_EQ(bar.relayLabel->text(), "relay · 待机");
  EXPECT_EQ(bar.rttLabel->text(), "请求耗时 —");
  struct Case {
    FlightStatusBarView::Status status;
    QString relay, rtt, motion, build;
  };
  using S = FlightStatusBarView::Status;
  for (const Case& c : {Case{S{FlightRelayState::connected, 12.6, false, "42", "relay.example", {}},
                             "relay relay.example · 已连接", "请求耗时 13 ms", "动效 · 标准", "build 42"},
                        Case{S{FlightRelayState::reconnecting, -5, true, {}, "", {}}, "relay · 重连中",
                             "请求耗时 0 ms", "动效 · 减少", "build —"},
                        Case{S{FlightRelayState::offline, {}, false, {}, "relay.example", "<i>凭据缺失</i>"},
                             "<i>凭据缺失</i>", "请求耗时 —", "动效 · 标准", "build —"}}) {
    bar.update(c.status);
    EXPECT_EQ(bar.relayLabel->text(), c.relay);
    EXPECT_EQ(shownToolTip(bar.relayLabel->toolTip()), c.relay);
    EXPECT_EQ(bar.rttLabel->text(), c.rtt);
    EXPECT_EQ(bar.motionLabel->text(), c.motion);
    EXPECT_EQ(bar.buildLabel->text(), c.build);
  }
}

TEST(FlightOverlays, ToastStaysUntilAfterTheLatestShowAndBannerShownDuringFadeStays) {
  ensureApplication();
  ReduceMotionScope reduced(true);
  SteppedClock clock;
  ManualScheduler scheduler(clock);
  QWidget page;
  page.resize(600, 400);
  page.show();
  FlightToast toast(nullptr, &scheduler);
  toast.install(&page);
  toast.show(QStringLiteral("已复制"));
  clock.advance(1.0);
  scheduler.runDue();
  toast.show(QStringLiteral("已保存"));
  clock.advance(1.0);  // 2.0 s after the first show
  scheduler.runDue();
  EXPECT_TRUE(toast.isVisible());
  EXPECT_EQ(toast.textField->text(), "已保存");
  clock.advance(0.8);  // 1.8 s after the second: the fade starts
  scheduler.runDue();
  clock.advance(0.2);
  scheduler.runDue();
  EXPECT_FALSE(toast.isVisible());
  EXPECT_EQ(toast.geometry().bottom() + 1, 400 - 44);

  FlightBanner banner(nullptr, &scheduler);
  banner.install(&page);
  int pressed = 0;
  banner.show(QStringLiteral("中继连接中断"), FlightBannerStyle::warn, QStringLiteral("重试"), [&] { ++pressed; });
  banner.button->click();
  EXPECT_EQ(pressed, 1);
  banner.dismiss();
  banner.show(QStringLiteral("中继连接中断"), FlightBannerStyle::off, std::nullopt, {});
  clock.advance(0.2);
  scheduler.runDue();
  EXPECT_TRUE(banner.isVisible());
  EXPECT_TRUE(banner.button->isHidden());
  EXPECT_EQ(banner.textField->width(), banner.width() - 20);
  EXPECT_EQ(banner.y(), 12);
  // A long message is held within the page's width − 24 and truncated at the tail.
  banner.show(QString(300, QChar(0x4E2D)), FlightBannerStyle::warn, std::nullopt, {});
  EXPECT_LE(banner.width(), 600 - 24);
  EXPECT_FALSE(banner.textField->fitsWithoutTruncation());
  banner.dismiss();
  clock.advance(0.2);
  scheduler.runDue();
  EXPECT_FALSE(banner.isVisible());
}

TEST(FlightOverlays, TheToastSlidesIntoPlaceFromAboveUnlessMotionIsReduced) {
  ensureApplication();
  SteppedClock clock;
  ManualScheduler scheduler(clock);
  QWidget page;
  page.resize(600, 400);
  page.show();
  const int place = 400 - 44 - 32;
  {
    ReduceMotionScope standard(false);
    FlightToast toast(nullptr, &scheduler);
    toast.install(&page);
    toast.show(QStringLiteral("已复制"));
    EXPECT_EQ(toast.slideOffset(), FlightToast::kSlideFrom);
    EXPECT_EQ(toast.y(), place - 8);
    // A resize of the page during the slide keeps the offset (no event ran yet to move it); it ends in place.
    page.resize(640, 400);
    EXPECT_EQ(toast.y(), place - 8);
    EXPECT_TRUE(QTest::qWaitFor([&] { return toast.slideOffset() == 0; }, 10000));
    EXPECT_EQ(toast.y(), place);
  }
  ReduceMotionScope reduced(true);
  FlightToast toast(nullptr, &scheduler);
  toast.install(&page);
  toast.show(QStringLiteral("已复制"));
  EXPECT_EQ(toast.slideOffset(), 0);
  EXPECT_EQ(toast.y(), place);
}

