// The diagram widget offscreen: what it draws in each relay state, its frame step out of sight, the pointer and
// keyboard handling with QTest on a known snapshot, and its accessibility elements.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <functional>

#include "KitTestSupport.h"
#include "TopologyTestSupport.h"
#include "kit/DisplayLink.h"
#include "kit/KitColor.h"
#include "kit/KitFocusRing.h"
#include "kit/PaintProbe.h"
#include "kit/core/FlightTheme.h"
#include "topology/FlightTopology.h"

namespace {

// A machine with three folders (and a shell, which is no row), so its third row can be clicked.
void addStudioFolder(QJsonObject& document)
{
  QJsonArray bindings = document["bindings"].toArray();
  for (const char* label : {"docs", "web"})
    bindings.append(QJsonObject{{"id", QStringLiteral("b-") + label}, {"machineId", "m-studio"}, {"kind", "folder"},
                                {"label", label}, {"state", "idle"}});
  document["bindings"] = bindings;
}

// Twenty more conversations of the first client: open, its rows run far below a short diagram's band.
void addTwentyConversations(QJsonObject& document)
{
    QJsonArray conversations = document["conversations"].toArray();
    for (int i = 0; i < 20; ++i)
      conversations.append(QJsonObject{{"id", QStringLiteral("cx%1").arg(i)}, {"clientId", "x-a1b2"}, {"lane", i + 3},
                                       {"state", "idle"}});
    document["conversations"] = conversations;
}

class TopologyView : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ensureApplication(); }

  void SetUp() override
  {
    model = world.model();
    view = std::make_unique<FlightTopology>(*model, *world.settings);
    view->popupMenus = false;
    view->resize(1100, 700);
  }

  void show()
  {
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->repaint();
  }

  void load(FlightTopologySnapshot snapshot, FlightRelayState relay = FlightRelayState::connected)
  {
    model->setSnapshot(std::move(snapshot));
    view->setRelayState(relay);
    view->repaint();
  }

  QImage image()
  {
    QImage out(view->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&out);
    view->draw(painter);
    return out;
  }

  const StarNode& drawn(const QString& id) const
  {
    for (const StarNode& node : view->nodesDrawn()) {
      if (node.id == id)
        return node;
    }
    ADD_FAILURE() << "no card " << id.toStdString();
    static StarNode none;
    return none;
  }

  // The cards of the left column (the AI clients), top to bottom.
  QStringList clientIds() const
  {
    QStringList ids;
    for (const StarNode& node : model->nodes())
      if (node.left)
        ids << node.id;
    return ids;
  }

  static QPoint centre(const StarNode& node)
  {
    return QPointF(node.rect.x + node.rect.width / 2, node.rect.y + node.rect.height / 2).toPoint();
  }

  void click(QPoint at) { QTest::mouseClick(view.get(), Qt::LeftButton, {}, at); }

  void startCall(const QString& call)
  {
    model->receive("c1", "b-site", "read", "received", std::nullopt, "", call, std::nullopt, world.wall);
  }

  // Display frames 1/60 s apart on the world's clock.
  void frames(int count)
  {
    for (int i = 0; i < count; ++i) {
      world.advance(1.0 / 60);
      DisplayLink::runFrame();
    }
  }

  PaintProbe::Record measure()
  {
    PaintProbe probe(*view);
    {
      QPainter painter(&probe);
      view->draw(painter);
    }
    return probe.take();
  }

  TopologyWorld world;
  std::unique_ptr<FlightTopologyModel> model;
  std::unique_ptr<FlightTopology> view;
  std::vector<QString> calls;
};

TEST_F(TopologyView, EveryRelayStateDrawsMoreThanTheBackground)
{
  show();
  struct Case {
    FlightRelayState relay;
    bool cards;
  } cases[] = {{FlightRelayState::idle, false},
               {FlightRelayState::searching, false},
               {FlightRelayState::connected, true},
               {FlightRelayState::reconnecting, true},
               {FlightRelayState::offline, true}};
  for (const Case& c : cases) {
    load(c.cards ? fixtureSnapshot("diagram") : FlightTopologySnapshot{}, c.relay);
    const QImage picture = image();
    const QRgb background = resolved(view.get(), FlightTheme::bg0).rgb();
    // Below the hub: the empty-state title or the status line.
    const FlightHub::Geometry g = model->positioned().geometry;
    bool captioned = false;
    for (int y = int(g.centerY + g.radius + 20); y < int(g.centerY + g.radius + 60) && !captioned; ++y)
      for (int x = int(g.centerX - 100); x < int(g.centerX + 100) && !captioned; ++x)
        captioned = picture.pixel(x, y) != background && qGray(picture.pixel(x, y)) > qGray(background) + 40;
    EXPECT_TRUE(captioned) << int(c.relay);
    EXPECT_EQ(view->nodesDrawn().empty(), !c.cards) << int(c.relay);
  }
}

// The still parts (background, resting routes, hub rings, card faces) are replayed from layers between frames:
// after each change the replayed frame must be the one a fresh view paints.
TEST_F(TopologyView, AFrameAfterAChangeMatchesAFreshView)
{
  show();
  load(fixtureSnapshot("diagram"));
  struct Case {
    const char* change;
    std::function<void()> apply;
  } cases[] = {
      {"relay offline", [&] { view->setRelayState(FlightRelayState::offline); }},
      {"relay reconnecting", [&] { view->setRelayState(FlightRelayState::reconnecting); }},
      {"hover", [&] { QTest::mouseMove(view.get(), centre(drawn("m-build"))); }},
      {"halfway through a hover's fade to another card", [&] {
         QTest::mouseMove(view.get(), centre(drawn("x-a1b2")));
         world.media += 0.06;
       }},
      {"open a card", [&] { click(centre(drawn("x-a1b2"))); }},
      {"renamed node", [&] {
         model->setSnapshot(fixtureSnapshot("diagram", [](QJsonObject& document) {
           QJsonArray machines = document["machines"].toArray();
           QJsonObject build = machines[1].toObject();
           build["name"] = "Build box renamed";
           machines[1] = build;
           document["machines"] = machines;
         }));
       }},
      {"light appearance", [&] { view->setProperty("kitAppearance", int(Appearance::aqua)); }},
      {"resize", [&] { view->resize(900, 640); }},
      {"call in flight", [&] {
         startCall("call-1");
         world.media += 0.3;
         model->tick(true);
       }},
  };
  for (const Case& c : cases) {
    image();  // the layers as they were
    c.apply();
    const QImage replayed = image();
    QImage painted(view->size(), QImage::Format_ARGB32_Premultiplied);
    {
      FlightTopology fresh(*model, *world.settings);
      fresh.resize(view->size());
      model->setViewSize(view->width(), view->height());
      fresh.setProperty("kitAppearance", view->property("kitAppearance"));
      QPainter painter(&painted);
      fresh.draw(painter);
    }
    // The fresh view took the model's hooks; they go back to the shown one.
    model->setAnimationVisibility([this] { return view->animationVisible(); });
    model->onNeedsDisplay = [this] { view->update(); };
    EXPECT_TRUE(replayed == painted) << c.change;
  }
}

TEST_F(TopologyView, AnOpenClientRoutesFromItsLinkedConversationsOnly)
{
  show();
  load(fixtureSnapshot("diagram"));
  EXPECT_TRUE(linkedRowIds(drawn("x-a1b2"), model->snapshot().links).isEmpty());  // closed: the plain route
  click(centre(drawn("x-a1b2")));
  view->repaint();
  const StarNode& open = drawn("x-a1b2");
  ASSERT_EQ(open.childIDs.size(), 3);
  // Three conversations, two of them linked: two route fans.
  EXPECT_EQ(linkedRowIds(open, model->snapshot().links), (QStringList{"c1", "c2"}));
}

TEST_F(TopologyView, EmptyViewZeroSizeAndHundredsOfMarkupNamesDrawWithoutTrouble)
{
  view->resize(0, 0);
  load(FlightTopologySnapshot{});
  QImage empty(1, 1, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&empty);
  view->draw(painter);
  painter.end();
  view->resize(1100, 700);
  load(fixtureSnapshot("diagram", [](QJsonObject& document) {
    QJsonArray clients = document["clients"].toArray();
    for (int i = 0; i < 120; ++i)
      clients.append(QJsonObject{{"id", QStringLiteral("c%1").arg(i)},
                                 {"name", QStringLiteral("<b>%1</b> & ").arg(i) + QString(60, QChar('w'))},
                                 {"connected", true}});
    document["clients"] = clients;
  }));
  const QImage picture = image();
  EXPECT_FALSE(picture.isNull());
  EXPECT_GT(model->positioned().left.hidden, 0);
  QWheelEvent wheel(QPointF(50, 300), view->mapToGlobal(QPointF(50, 300)), {}, {0, -120}, Qt::NoButton, {},
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(view.get(), &wheel);
  EXPECT_GT(model->leftScroll, 0);
}

TEST_F(TopologyView, ReduceMotionInFlightLeavesFlashesAtBothEndsAndNoPacket)
{
  show();
  load(fixtureSnapshot("diagram"));
  startCall("k-flight");
  world.run(*model, 0.2);
  ASSERT_FALSE(model->animation().packets.empty());
  world.motion = false;
  view->motionChanged();
  EXPECT_TRUE(model->animation().packets.empty());
  EXPECT_TRUE(model->animation().flashes.contains("x-a1b2"));
  EXPECT_TRUE(model->animation().flashes.contains("m-studio"));
}

// Counts the paints a widget receives.
struct PaintCounter : QObject {
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override
  {
    paints += event->type() == QEvent::Paint;
    return false;
  }
};

TEST_F(TopologyView, AHiddenWindowDrawsNoFramesAndHoldsNoPackets)
{
  show();
  load(fixtureSnapshot("diagram"));
  EXPECT_TRUE(view->animationVisible());
  view->hide();
  EXPECT_FALSE(view->animationVisible());
  PaintCounter counter;
  view->installEventFilter(&counter);
  startCall("k-hidden");
  for (int i = 0; i < 10; ++i) {
    world.advance(1.0 / 60);
    QTest::qWait(20);
  }
  EXPECT_EQ(counter.paints, 0);
  EXPECT_TRUE(model->animation().packets.empty());

  view->show();
  view->showMinimized();
  EXPECT_FALSE(view->animationVisible());
}

// The region of every paint a widget receives.
struct PaintRegions : QObject {
  std::vector<QRegion> regions;
  bool eventFilter(QObject*, QEvent* event) override
  {
    if (event->type() == QEvent::Paint)
      regions.push_back(static_cast<QPaintEvent*>(event)->region());
    return false;
  }
};

TEST_F(TopologyView, AHiddenWindowsClockIsStopped)
{
  show();
  load(fixtureSnapshot("diagram"));
  EXPECT_TRUE(view->displayLink().isTicking());
  view->hide();
  EXPECT_FALSE(view->displayLink().isTicking());
  view->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  EXPECT_TRUE(view->displayLink().isTicking());
  view->showMinimized();
  EXPECT_FALSE(view->displayLink().isTicking());
}

TEST_F(TopologyView, AFrameWithNothingChangedPaintsNothingAndStillFramesStop)
{
  world.motion = false;
  show();
  load(fixtureSnapshot("diagram"));
  frames(3);
  PaintRegions painted;
  view->installEventFilter(&painted);
  frames(30);
  EXPECT_TRUE(painted.regions.empty());
  EXPECT_FALSE(view->displayLink().isRunning()) << "nothing moves: the frames stop";

  // A call flashes both of its cards: frames come again, paint round the two cards only, and stop once the
  // flashes have faded.
  startCall("k-still");
  EXPECT_TRUE(view->displayLink().isTicking());
  frames(50);
  ASSERT_FALSE(painted.regions.empty());
  QRegion all;
  for (const QRegion& r : painted.regions)
    all += r;
  EXPECT_TRUE(all.intersects(QRectF(drawn("x-a1b2").rect.x, drawn("x-a1b2").rect.y, 10, 10).toRect()));
  EXPECT_LT(all.boundingRect().width() * all.boundingRect().height(), view->width() * view->height());
  painted.regions.clear();
  frames(10);
  EXPECT_TRUE(painted.regions.empty());
  EXPECT_FALSE(view->displayLink().isRunning());
}

// At rest the hub turns a fraction of a pixel a display frame: it is drawn on every other one, and only where it
// moves. A call brings every frame back at once, and the clock ticks at full rate again.
TEST_F(TopologyView, AtRestOnlyWhatMovesIsRepaintedOnEveryOtherFrame)
{
  show();
  load(fixtureSnapshot("diagram"));
  world.run(*model, 6);  // past the load's own effects
  frames(3);
  PaintRegions painted;
  view->installEventFilter(&painted);
  frames(20);
  EXPECT_EQ(painted.regions.size(), 10u) << "the hub turns, drawn on every other frame";
  for (const QRegion& region : painted.regions) {
    qint64 area = 0;
    for (const QRect& r : region)
      area += qint64(r.width()) * r.height();
    EXPECT_LT(area, qint64(view->width()) * view->height() / 2);
  }
  EXPECT_EQ(DisplayLink::clockInterval(), 2 * DisplayLink::kFrameInterval);

  startCall("k-1");
  painted.regions.clear();
  frames(10);
  EXPECT_EQ(painted.regions.size(), 10u) << "a call's packet moves on every frame";
  EXPECT_EQ(DisplayLink::clockInterval(), DisplayLink::kFrameInterval);
}

// The largest difference of one colour channel between two pictures of the same size.
int largestDifference(const QImage& a, const QImage& b)
{
  int largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
    }
  }
  return largest;
}

// Each frame repaints only where the measured picture changed: the picture on screen, painted again there, must
// be the next picture painted whole, through packets, hovers, failures, relay states and motion switches. Qt draws
// a stroke thinner than a pixel that crosses the edge of the clip a shade differently (up to 2 of 255 where it
// crosses); anything left over from an earlier picture differs by far more.
TEST_F(TopologyView, PartialRepaintsMatchAFreshPicture)
{
  show();
  load(fixtureSnapshot("diagram"));
  struct Step {
    const char* change;
    std::function<void()> apply;
  } steps[] = {
      {"the hub turns", [&] { world.run(*model, 1.0 / 60); }},
      {"a call leaves its client", [&] { startCall("k-1"); }},
      {"the packet travels", [&] { world.run(*model, 0.2); }},
      {"it orbits the hub", [&] { world.run(*model, 0.5); }},
      {"another call and a second on its lane", [&] {
         startCall("k-2");
         startCall("k-3");
         world.run(*model, 1.0 / 60);
       }},
      {"the pointer enters a card", [&] { QTest::mouseMove(view.get(), centre(drawn("m-build"))); }},
      {"the hover fades in", [&] { world.run(*model, 0.05); }},
      {"a relay failure", [&] {
         model->receive("c1", "b-site", "read", "error", QStringLiteral("relay"), "", "k-1", std::nullopt, world.wall);
       }},
      {"shards spread", [&] { world.run(*model, 0.3); }},
      {"the relay reconnects", [&] { view->setRelayState(FlightRelayState::reconnecting); }},
      {"and is back", [&] { view->setRelayState(FlightRelayState::connected); }},
      {"motion is switched off", [&] {
         startCall("k-4");
         world.run(*model, 0.1);
         world.motion = false;
         view->motionChanged();
       }},
      {"the flashes fade", [&] { world.run(*model, 0.3); }},
  };
  QImage screen = image();
  PaintProbe::Record shown = measure();
  for (const Step& step : steps) {
    step.apply();
    const PaintProbe::Record next = measure();
    const std::vector<QRect> changed = PaintProbe::coveringRects(PaintProbe::difference(shown, next), 6);
    {
      QPainter painter(&screen);
      for (const QRect& r : changed) {
        painter.setClipRect(r);
        view->draw(painter);
      }
    }
    const QImage fresh = image();
    EXPECT_LE(largestDifference(screen, fresh), 2) << step.change;
    screen = image();
    shown = measure();
  }
}

// What the frames leave on screen, each painting only its changed rectangles (each one with only the strokes that
// reach it) or, when much changed, the whole view in one pass, is the picture painted whole: at rest, through
// traffic busy enough to switch to whole frames, a hover and the traffic's end.
TEST_F(TopologyView, FramesOnScreenMatchAFreshPicture)
{
  show();
  load(fixtureSnapshot("diagram"));
  frames(3);
  const auto onScreen = [&] { return view->screen()->grabWindow(view->winId()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied); };
  struct Step {
    const char* change;
    std::function<void()> apply;
    int frameCount;
  } steps[] = {
      {"at rest", [] {}, 20},
      {"a call leaves its client", [&] { startCall("k-1"); }, 12},
      {"traffic on every lane", [&] {
         for (int i = 0; i < 12; ++i)
           startCall(QStringLiteral("k-busy-%1").arg(i));
       }, 40},
      {"the pointer enters a card", [&] { QTest::mouseMove(view.get(), centre(drawn("m-build"))); }, 4},
      {"the traffic ends", [] {}, 300},
  };
  for (const Step& step : steps) {
    step.apply();
    frames(step.frameCount);
    EXPECT_LE(largestDifference(onScreen(), image()), 2) << step.change;
  }
}

TEST_F(TopologyView, ClicksOpenCloseAndSelectRows)
{
  show();
  load(fixtureSnapshot("diagram", addStudioFolder));
  QStringList reported;
  model->onSelect = [&](const QString& kind, const QString& id, const QString& title) {
    reported << "select " + kind + " " + id + " " + title;
  };
  model->onSelectNode = [&](const QString& kind, const QString& id) { reported << "node " + kind + " " + id; };
  model->onClear = [&] { reported << "clear"; };

  const QString studioName = drawn("m-studio").name;
  click(centre(drawn("m-studio")));
  view->repaint();
  EXPECT_EQ(reported, (QStringList{"select machine m-studio " + studioName, "node machine m-studio"}));
  const StarNode open = drawn("m-studio");
  ASSERT_TRUE(open.isFocused);
  ASSERT_EQ(open.childIDs.size(), 3);

  reported.clear();
  click(QPointF(open.rect.x + 40, open.rect.y + 48 + 22 * 2 + 11).toPoint());
  EXPECT_EQ(reported, (QStringList{"select binding " + open.childIDs[2] + " " + open.children[2]}));
  EXPECT_EQ(model->focusedRight, "m-studio");

  // A client opened too: closing the machine hands the selection to it; closing the client then clears.
  const QString alphaName = drawn("x-a1b2").name;
  click(centre(drawn("x-a1b2")));
  view->repaint();
  reported.clear();
  click(QPointF(open.rect.x + 40, open.rect.y + 17).toPoint());
  view->repaint();
  EXPECT_EQ(reported, (QStringList{"select account x-a1b2 " + alphaName}));
  reported.clear();
  click(QPointF(drawn("x-a1b2").rect.x + 40, drawn("x-a1b2").rect.y + 17).toPoint());
  EXPECT_EQ(reported, (QStringList{"clear"}));
}

TEST_F(TopologyView, PressBelowTheBandAndEscapeCloseEverything)
{
  show();
  load(fixtureSnapshot("diagram"));
  int clears = 0;
  model->onClear = [&] { ++clears; };
  QTest::keyClick(view.get(), Qt::Key_Escape);
  EXPECT_EQ(clears, 0);

  click(centre(drawn("x-a1b2")));
  view->repaint();
  click(centre(drawn("m-build")));
  ASSERT_TRUE(model->focusedLeft && model->focusedRight);
  click(QPoint(20, int(model->positioned().geometry.bottom) + 5));
  EXPECT_FALSE(model->focusedLeft || model->focusedRight || model->selected);
  EXPECT_EQ(clears, 1);

  view->repaint();
  click(centre(drawn("x-a1b2")));
  QTest::keyClick(view.get(), Qt::Key_Escape);
  EXPECT_FALSE(model->focusedLeft || model->selected);
  EXPECT_EQ(clears, 2);
}

TEST_F(TopologyView, FourPointsIsAClickFivePointsADragThatSavesOnRelease)
{
  show();
  load(fixtureSnapshot("diagram"));
  const QStringList before = [&] {
    QStringList ids;
    for (const StarNode& node : model->nodes())
      if (!node.left)
        ids << node.id;
    return ids;
  }();
  ASSERT_EQ(before.size(), 3);
  const StarNode first = drawn(before[0]);
  const StarNode third = drawn(before[2]);
  const QPoint start = centre(first);

  // 4 points: a click, which opens the card.
  QTest::mousePress(view.get(), Qt::LeftButton, {}, start);
  QTest::mouseMove(view.get(), start + QPoint(4, 0));
  QTest::mouseRelease(view.get(), Qt::LeftButton, {}, start + QPoint(4, 0));
  EXPECT_EQ(model->focusedRight, before[0]);
  click(start);  // closes it again
  view->repaint();

  struct Case {
    double yInThird;  // share of the third card's height
    QStringList order;
  } cases[] = {{0.75, {before[1], before[2], before[0]}}, {0.25, {before[1], before[0], before[2]}}};
  for (const Case& c : cases) {
    model->rightOrder = before;
    world.settings->remove(FlightTopologyModel::kRightOrderKey);
    view->repaint();
    const QPoint from = centre(drawn(before[0]));
    const StarNode target = drawn(before[2]);
    const QPoint to = QPointF(target.rect.x + 20, target.rect.y + target.rect.height * c.yInThird).toPoint();
    QTest::mousePress(view.get(), Qt::LeftButton, {}, from);
    QTest::mouseMove(view.get(), from + QPoint(0, 5));
    QTest::mouseMove(view.get(), to);
    EXPECT_EQ(model->rightOrder, c.order);
    EXPECT_FALSE(world.settings->contains(FlightTopologyModel::kRightOrderKey));
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, to);
    EXPECT_EQ(world.settings->value(FlightTopologyModel::kRightOrderKey).toStringList(), c.order);
    EXPECT_FALSE(model->focusedRight);
  }
  (void)third;
}

TEST_F(TopologyView, ContextMenuMovesCardsAndGroupsHaveNone)
{
  show();
  load(fixtureSnapshot("diagram"));
  const QStringList ids = clientIds();
  ASSERT_GE(ids.size(), 3);

  const auto menu = view->contextMenuAt(centre(drawn(ids[0])));
  ASSERT_EQ(menu.size(), 3u);
  view->performMenuItem(menu[1]);  // 向上移动 on the first card
  EXPECT_FALSE(world.settings->contains(FlightTopologyModel::kLeftOrderKey));
  view->performMenuItem(menu[2]);  // 向下移动
  QStringList swapped = ids;
  swapped.swapItemsAt(0, 1);
  EXPECT_EQ(world.settings->value(FlightTopologyModel::kLeftOrderKey).toStringList(), swapped);

  // Opening the last client folds the others into a group card, which has no context menu.
  view->repaint();
  click(centre(drawn(swapped.last())));
  view->repaint();
  const auto group = std::find_if(view->nodesDrawn().begin(), view->nodesDrawn().end(),
                                  [](const StarNode& node) { return node.isGroup; });
  ASSERT_NE(group, view->nodesDrawn().end());
  QContextMenuEvent right(QContextMenuEvent::Mouse, centre(*group), view->mapToGlobal(centre(*group)));
  view->lastMenu = {{"stale", "up", "x", "left"}};
  QCoreApplication::sendEvent(view.get(), &right);
  EXPECT_TRUE(view->lastMenu.empty());
  // A click on the group offers its folded cards.
  click(centre(*group));
  EXPECT_FALSE(view->lastMenu.empty());
}

// Cards that move under a resting pointer hand the hover to the card that comes under it once the move is
// painted; a pointer that left the diagram gives none.
TEST_F(TopologyView, TheHoverGoesToTheCardThatMovesUnderTheRestingPointer)
{
  show();
  load(fixtureSnapshot("diagram"));
  const QStringList ids = clientIds();
  ASSERT_GE(ids.size(), 3);
  const QPoint rest = centre(drawn(ids[0]));
  QTest::mouseMove(view.get(), rest);
  ASSERT_EQ(model->hovered(), ids[0]);

  view->performMenuItem(view->contextMenuAt(rest)[2]);  // 向下移动: the second card comes under the pointer
  view->repaint();
  EXPECT_TRUE(QTest::qWaitFor([&] { return model->hovered() == ids[1]; }, 5000))
      << "hovered: " << model->hovered().value_or("none").toStdString();

  // Gone from the diagram, the pointer takes no card along when the cards move again.
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(view.get(), &leave);
  view->performMenuItem(view->contextMenuAt(rest)[2]);
  view->repaint();
  QCoreApplication::processEvents();  // a hover after the paint would come with the next pass of the loop
  QCoreApplication::processEvents();
  EXPECT_FALSE(model->hovered());
}

TEST_F(TopologyView, MarkupInANameStaysLiteral)
{
  show();
  load(fixtureSnapshot("diagram", [](QJsonObject& document) {
    QJsonArray clients = document["clients"].toArray();
    QJsonObject first = clients[0].toObject();
    first["name"] = "<b>x</b> & y";
    first.remove("fullName");
    clients[0] = first;
    document["clients"] = clients;
  }));
  const StarNode& card = drawn("x-a1b2");
  ASSERT_EQ(card.name, "<b>x</b> & y");
  EXPECT_EQ(view->tooltipAt(centre(card)), "<b>x</b> & y · 点击展开，拖动排序");
  QAccessibleInterface* diagram = QAccessible::queryAccessibleInterface(view.get());
  ASSERT_TRUE(diagram);
  bool labelled = false;
  for (int i = 0; i < diagram->childCount(); ++i)
    labelled = labelled || diagram->child(i)->text(QAccessible::Name).contains("，<b>x</b> & y，");
  EXPECT_TRUE(labelled);
}

TEST_F(TopologyView, AccessibilityElementsOfCardsRowsAndTheDrawer)
{
  show();
  load(fixtureSnapshot("diagram"));
  model->recordCompletedWrite("b-site", "w1", world.wall);
  model->recordCompletedWrite("b-site", "w2", world.wall);
  QWidget drawer(view.get());
  view->setDrawerView(&drawer);

  QAccessibleInterface* diagram = QAccessible::queryAccessibleInterface(view.get());
  ASSERT_TRUE(diagram);
  QStringList selected;
  model->onSelect = [&](const QString& kind, const QString& id, const QString&) { selected << kind + " " + id; };

  auto find = [&](const QString& prefix) -> QAccessibleInterface* {
    for (int i = 0; i < diagram->childCount(); ++i)
      if (diagram->child(i)->text(QAccessible::Name).startsWith(prefix))
        return diagram->child(i);
    return nullptr;
  };
  QAccessibleInterface* unique = find("AI 客户端，Unique Full，");
  ASSERT_TRUE(unique);
  unique->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(selected, (QStringList{"account z"}));

  click(centre(drawn("m-studio")));
  click(centre(drawn("x-a1b2")));
  view->repaint();
  const QString alphaLabel = find("AI 客户端，" + drawn("x-a1b2").name)->text(QAccessible::Name);
  EXPECT_EQ(alphaLabel.split("，")[2], "已展开");
  EXPECT_TRUE(find("对话，"));
  QAccessibleInterface* folder = find("项目，site，");
  ASSERT_TRUE(folder);
  EXPECT_TRUE(folder->text(QAccessible::Name).endsWith("，最近 8 秒写入 2 次"));
  EXPECT_EQ(folder->role(), QAccessible::Button);
  EXPECT_EQ(folder->rect().topLeft(), view->mapToGlobal(QPointF(drawn("m-studio").rect.x + 10,
                                                                drawn("m-studio").rect.y + 48).toPoint()));

  view->performMenuItem({"查看详情", "details", "z", "left"});
  ASSERT_FALSE(model->drawer().hidden);
  EXPECT_EQ(diagram->child(diagram->childCount() - 1)->object(), &drawer);

  // A card gone from the snapshot: its element leaves the cache, and an element pressed late does nothing.
  QTest::keyClick(view.get(), Qt::Key_Escape);
  view->repaint();
  QAccessibleInterface* laptop = find("机器，" + drawn("m-laptop").name + "，");
  ASSERT_TRUE(laptop);
  const QAccessible::Id cardId = QAccessible::uniqueId(laptop);
  selected.clear();
  load(fixtureSnapshot("diagram", [](QJsonObject& document) {
    QJsonArray machines = document["machines"].toArray();
    machines.removeAt(0);
    document["machines"] = machines;
  }));
  QAccessibleInterface* stale = QAccessible::accessibleInterface(cardId);
  ASSERT_TRUE(stale);
  stale->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_FALSE(model->focusedRight);
  EXPECT_TRUE(selected.isEmpty());
  (void)diagram->childCount();
  EXPECT_EQ(QAccessible::accessibleInterface(cardId), nullptr);
}

TEST_F(TopologyView, ScrolledOutRowsHaveNoElement)
{
  view->resize(1100, 330);
  show();
  load(fixtureSnapshot("diagram", addTwentyConversations));
  click(centre(drawn("x-a1b2")));
  view->repaint();
  const StarNode open = drawn("x-a1b2");
  ASSERT_GT(open.childIDs.size(), 20);
  QAccessibleInterface* diagram = QAccessible::queryAccessibleInterface(view.get());
  int rows = 0;
  for (int i = 0; i < diagram->childCount(); ++i)
    rows += diagram->child(i)->text(QAccessible::Name).startsWith("对话，");
  EXPECT_GT(rows, 0);
  EXPECT_LT(rows, open.childIDs.size());
}

// The keyboard's ring is a part of the picture: moving the cursor repaints where the ring was and where it is,
// and nothing more; at rest with the ring shown nothing is painted.
TEST_F(TopologyView, TheRingRepaintsOnlyWhereTheCursorWasAndIs)
{
  world.motion = false;
  KitFocusRing::install();
  show();
  load(fixtureSnapshot("diagram"));
  world.run(*model, 6);  // past the load's own effects
  QApplication::setActiveWindow(view.get());
  view->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(view->hasFocus());
  QTest::keyClick(view.get(), Qt::Key_Down);  // the keyboard in use: the ring shows
  frames(3);
  const StarNode from = drawn(view->keyboardCursor()->cardId);
  PaintRegions painted;
  view->installEventFilter(&painted);
  frames(30);
  EXPECT_TRUE(painted.regions.empty()) << "the ring at rest paints nothing";

  // The first frame after a rest also repaints routes and the hub as the clock left them, whatever asked for it:
  // one such frame first, so that what the move itself repaints is measured.
  model->onNeedsDisplay();
  frames(3);
  painted.regions.clear();
  QTest::keyClick(view.get(), Qt::Key_Down);
  frames(3);
  const StarNode to = drawn(view->keyboardCursor()->cardId);
  ASSERT_NE(from.id, to.id);
  ASSERT_FALSE(painted.regions.empty());
  QRegion all;
  for (const QRegion& r : painted.regions)
    all += r;
  // Within a tile (16 device pixels) of the two rings.
  const auto around = [](const StarNode& card) {
    return QRectF(card.rect.x, card.rect.y, card.rect.width, card.rect.height).toAlignedRect().adjusted(-20, -20, 20, 20);
  };
  EXPECT_TRUE((all - around(from) - around(to)).isEmpty()) << "painted beyond the old and new ring";
  EXPECT_TRUE(all.intersects(around(from)) && all.intersects(around(to)));
  painted.regions.clear();
  frames(10);
  EXPECT_TRUE(painted.regions.empty());
}

// A row of an open card below the band: the keys scroll its column until it shows whole, where assistive
// technology finds it too, and back up again for the card.
TEST_F(TopologyView, KeysBringARowScrolledOutOfTheBandIntoIt)
{
  view->resize(1100, 330);
  show();
  load(fixtureSnapshot("diagram", addTwentyConversations));
  QApplication::setActiveWindow(view.get());
  view->setFocus(Qt::TabFocusReason);
  view->repaint();
  ASSERT_EQ(view->keyboardCursor()->cardId, "x-a1b2");
  QTest::keyClick(view.get(), Qt::Key_Return);
  view->repaint();
  ASSERT_EQ(model->focusedLeft, "x-a1b2");
  const FlightHub::Geometry band = model->positioned().geometry;
  const auto shownWhole = [&] {
    view->repaint();
    const std::optional<KitRect> at = starCursorRect(*view->keyboardCursor(), view->nodesDrawn());
    return at && at->y >= band.top && at->y + at->height <= band.bottom;
  };

  // Down row by row to the last: each row the keys reach shows whole.
  const qsizetype rows = drawn("x-a1b2").childIDs.size();
  ASSERT_GT(rows, 20);
  for (qsizetype row = 0; row < rows; ++row) {
    QTest::keyClick(view.get(), Qt::Key_Down);
    ASSERT_TRUE(view->keyboardCursor()->rowId);
    EXPECT_TRUE(shownWhole()) << "row " << row;
  }
  EXPECT_GT(model->leftScroll, 0);
  const QString last = drawn("x-a1b2").children.last();
  QAccessibleInterface* diagram = QAccessible::queryAccessibleInterface(view.get());
  bool found = false;
  for (int i = 0; i < diagram->childCount(); ++i)
    found = found || diagram->child(i)->text(QAccessible::Name).startsWith("对话，" + last + "，");
  EXPECT_TRUE(found) << "the last row shows, so it has its element";

  QTest::keyClick(view.get(), Qt::Key_Home);
  EXPECT_EQ(view->keyboardCursor(), (StarCursor{true, "x-a1b2", std::nullopt}));
  EXPECT_EQ(model->leftScroll, 0);
}

} // namespace
