// The display link and the spinners, offscreen: frames come only while a view wants them and can be seen (not
// hidden, not on a page out of view, not in a minimised window), one clock serves every view and stops when
// nobody wants a frame; spinners turn only where they show and all in step.
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <string>
#include <vector>

#include "KitTestSupport.h"
#include "kit/DisplayLink.h"
#include "kit/SmallSpinner.h"
#include "kit/ViewSight.h"

namespace {

class DisplayLinkTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ensureApplication(); }

  void show(QWidget& window)
  {
    window.resize(200, 120);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
};

TEST_F(DisplayLinkTest, AViewOutOfSightGetsNoFramesAndKeepsItsRequestForLater)
{
  QWidget window;
  auto* view = new QWidget(&window);
  int frames = 0;
  auto* link = new DisplayLink(view, [&] { ++frames; });
  link->setRunning(true);
  EXPECT_FALSE(link->isTicking()) << "the window was never shown";
  show(window);
  EXPECT_TRUE(link->isTicking());
  DisplayLink::runFrame();
  EXPECT_EQ(frames, 1);

  // A page out of view: its views are hidden with it.
  view->hide();
  EXPECT_FALSE(link->viewCanBeSeen());
  DisplayLink::runFrame();
  EXPECT_EQ(frames, 1);
  link->setRunning(false);
  link->requestFrame();
  DisplayLink::runFrame();
  EXPECT_EQ(frames, 1);
  view->show();
  DisplayLink::runFrame();
  EXPECT_EQ(frames, 2) << "the frame asked for while hidden comes once the view is seen";
  DisplayLink::runFrame();
  EXPECT_EQ(frames, 2) << "one request, one frame";

  // A minimised window, and one hidden by its close.
  link->setRunning(true);
  window.showMinimized();
  EXPECT_FALSE(link->isTicking());
  window.showNormal();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_TRUE(link->isTicking());
  window.hide();
  EXPECT_FALSE(link->isTicking());
}

TEST_F(DisplayLinkTest, OneClockServesEveryViewInTheOrderTheirLinksWereMade)
{
  QWidget window;
  std::vector<int> order;
  auto* first = new DisplayLink(new QWidget(&window), [&] { order.push_back(1); });
  auto* second = new DisplayLink(new QWidget(&window), [&] { order.push_back(2); });
  show(window);
  second->setRunning(true);
  first->requestFrame();
  DisplayLink::runFrame();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  second->setRunning(false);
  DisplayLink::runFrame();
  EXPECT_EQ(order.size(), 2u);
}

// A resting view gets every other display frame, and the clock ticks at half the rate while every view in sight
// rests; a frame asked for comes on the next display frame all the same.
TEST_F(DisplayLinkTest, ARestingViewGetsEveryOtherFrameUnlessItAsksForOne)
{
  QWidget window;
  int resting = 0, busy = 0;
  auto* calm = new DisplayLink(new QWidget(&window), [&] { ++resting; });
  auto* moving = new DisplayLink(new QWidget(&window), [&] { ++busy; });
  show(window);
  calm->setRunning(true);
  calm->setPace(DisplayLink::Pace::resting);
  EXPECT_EQ(DisplayLink::clockInterval(), 2 * DisplayLink::kFrameInterval) << "only a resting view wants frames";

  moving->setRunning(true);
  EXPECT_EQ(DisplayLink::clockInterval(), DisplayLink::kFrameInterval);
  for (int i = 0; i < 10; ++i)
    DisplayLink::runFrame();
  EXPECT_EQ(busy, 10);
  EXPECT_EQ(resting, 5);

  const int before = resting;
  DisplayLink::runFrame();
  const bool tookThatFrame = resting > before;
  calm->requestFrame();
  DisplayLink::runFrame();
  EXPECT_EQ(resting, before + (tookThatFrame ? 2 : 1)) << "a request is served on the next frame";

  calm->setPace(DisplayLink::Pace::everyFrame);
  const int full = resting;
  for (int i = 0; i < 4; ++i)
    DisplayLink::runFrame();
  EXPECT_EQ(resting, full + 4);

  moving->setRunning(false);
  calm->setPace(DisplayLink::Pace::resting);
  calm->requestFrame();
  EXPECT_EQ(DisplayLink::clockInterval(), DisplayLink::kFrameInterval) << "the request's frame comes at the full rate";
  DisplayLink::runFrame();
  EXPECT_EQ(DisplayLink::clockInterval(), 2 * DisplayLink::kFrameInterval);
  calm->setRunning(false);
  EXPECT_EQ(DisplayLink::clockInterval(), 0);
}

// A card laid over the pages hides what moves beneath it: their frames stop while it shows and come back when it
// goes; what moves on the card itself goes on.
TEST_F(DisplayLinkTest, ACoverShownOverThePagesStopsTheirFrames)
{
  // What the links tell outlives the window: its hide at the end still reaches them.
  int beneath = 0, onCover = 0;
  std::vector<bool> told;
  QWidget window;
  auto* pages = new QWidget(&window);
  auto* page = new QWidget(pages);
  auto* cover = new QWidget(pages);
  cover->hide();
  ViewSight::addCover(cover, pages);
  auto* under = new DisplayLink(new QWidget(page), [&] { ++beneath; });
  under->onSightChanged = [&](bool seen) { told.push_back(seen); };
  auto* above = new DisplayLink(new QWidget(cover), [&] { ++onCover; });
  under->setRunning(true);
  above->setRunning(true);
  show(window);
  DisplayLink::runFrame();
  EXPECT_EQ(beneath, 1);

  cover->show();
  EXPECT_FALSE(under->isTicking());
  EXPECT_TRUE(above->isTicking());
  DisplayLink::runFrame();
  EXPECT_EQ(beneath, 1) << "nothing beneath the card can be seen";
  EXPECT_EQ(onCover, 1);

  cover->hide();
  EXPECT_TRUE(under->isTicking());
  DisplayLink::runFrame();
  EXPECT_EQ(beneath, 2);
  EXPECT_EQ(told, (std::vector<bool>{true, false, true}));
}

// A window that watches itself as the feed panel does: its sight and its display link call back into it.
class SelfWatchingWindow : public QWidget {
 public:
  explicit SelfWatchingWindow(std::vector<std::string>& heard)
      : heard(heard)
  {
    auto* sight = new ViewSight(this);
    sight->onChanged = [&heard](bool seen) { heard.push_back(seen ? "sight in" : "sight out"); };
    auto* link = new DisplayLink(this, [&heard] { heard.push_back("frame"); });
    link->onSightChanged = [&heard](bool seen) { heard.push_back(seen ? "link in" : "link out"); };
    link->setRunning(true);
    // A child of its own, which stays whole until the window's children go and, like the feed panel leaving
    // sight, builds what it had kept for a frame into the window.
    auto* child = new QWidget(this);
    auto* childSight = new ViewSight(child);
    childSight->onChanged = [this, &heard](bool seen) {
      heard.push_back(seen ? "child in" : "child out");
      new QWidget(this);
    };
  }
  ~SelfWatchingWindow() override { heard.push_back("destroyed"); }

 private:
  std::vector<std::string>& heard;
};

TEST_F(DisplayLinkTest, AWindowDestroyedWhileShownIsNotCalledBackOnceItsDestructionHasBegun)
{
  std::vector<std::string> heard;
  auto* window = new SelfWatchingWindow(heard);
  show(*window);
  DisplayLink::runFrame();
  EXPECT_EQ(heard, (std::vector<std::string>{"sight in", "link in", "child in", "frame"}));
  heard.clear();
  // ~QWidget closes and hides the window after the members of its own class are gone and after it has left its
  // focus chain: nobody hears of it then, not even the child, still whole, which would build into the window.
  delete window;
  EXPECT_EQ(heard, (std::vector<std::string>{"destroyed"}));
}

TEST_F(DisplayLinkTest, TheClockStopsWhenNoViewInSightWantsFrames)
{
  QWidget window;
  int frames = 0;
  auto* link = new DisplayLink(new QWidget(&window), [&] { ++frames; });
  show(window);
  link->setRunning(true);
  EXPECT_EQ(DisplayLink::clockInterval(), DisplayLink::kFrameInterval) << "a frame every display frame";
  ASSERT_TRUE(QTest::qWaitFor([&] { return frames > 2; }, 30000)) << "the clock gives frames by itself";
  link->setRunning(false);
  EXPECT_EQ(DisplayLink::clockInterval(), 0);
  const int stopped = frames;
  QTest::qWait(120);
  EXPECT_EQ(frames, stopped);
  link->setRunning(true);
  window.hide();
  QTest::qWait(120);
  EXPECT_EQ(frames, stopped);
}

TEST_F(DisplayLinkTest, ASpinnerTurnsOnlyWhileItShows)
{
  ReduceMotionScope motion(false);
  QWidget window;
  auto* page = new QWidget(&window);
  page->resize(200, 120);
  auto* spinner = new SmallSpinner(page);
  spinner->setGeometry(10, 10, 12, 12);
  spinner->startAnimation();
  EXPECT_TRUE(spinner->isAnimating());
  EXPECT_FALSE(spinner->isTurning()) << "not shown yet";
  show(window);
  EXPECT_TRUE(spinner->isTurning());
  page->hide();  // its page is not the one shown
  EXPECT_FALSE(spinner->isTurning());
  page->show();
  EXPECT_TRUE(spinner->isTurning());
  spinner->stopAnimation();
  EXPECT_FALSE(spinner->isTurning());
}

TEST_F(DisplayLinkTest, ASpinnerScrolledOutOfViewStopsAndTurnsAgainWhenShown)
{
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* area = new QScrollArea;
  layout->addWidget(area);
  auto* content = new QWidget;
  content->resize(180, 2000);
  auto* spinner = new SmallSpinner(content);
  spinner->setGeometry(10, 1900, 12, 12);
  area->setWidget(content);
  spinner->startAnimation();
  show(window);
  // Far below the fold: the clock's next step finds it out of its viewport and lets it go (nothing paints it there,
  // so nothing brings it back).
  EXPECT_TRUE(QTest::qWaitFor([&] { return !spinner->isTurning(); }, 30000));
  area->ensureWidgetVisible(spinner);
  EXPECT_TRUE(QTest::qWaitFor([&] { return spinner->isTurning(); }, 30000))
      << "the paint that shows it again brings it back";
}

}  // namespace
