// The real launcher worked from the keyboard on an X server without a window manager (Xvfb), keys and clicks
// sent through XTEST as a person's hands would, read back from the fake backend's call log and the screen:
// - the history outline: a click on a session gives it the keyboard; Down, Down, End and Up each read the
//   session moved to as a click reads it, and Tab comes back to the outline itself;
// - Tab through the Skills page stops at the title strip, the sidebar and the page in reading order, each stop
//   drawing the focus ring;
// - the window closed with its red button and brought back by a second start gives the keyboard to its page, so
//   Space hides nothing;
// - a sheet ended from the keyboard gives the keyboard back to the button that opened it, and a button that turns
//   itself off while it works leaves the keyboard on the page;
// - with more sessions than the sidebar shows, Tab still reads the sidebar from the top (the outline after 会话历史),
//   and after "加载更多会话…" the keys go on among the sessions it brought.
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "shell/core/ShellGeometry.h"
#include "support/ChildProcess.h"
#include "support/RelayFixture.h"
#include "support/TempBundle.h"

#include "FocusRingPixels.h"
#include "VirtualDisplay.h"
#include "XScreen.h"

namespace {

using namespace testing_support;
using namespace std::chrono_literals;

constexpr int kStrip = int(ShellGeometry::kTitleStripHeight);
// The page begins right of the sidebar and its one-point separator.
constexpr int kPageLeft = int(ShellGeometry::kDefaultSidebarWidth) + 1;

// Where a ring appeared: the box of the pixels ring-coloured `now` that were not `before`.
QRect newRing(const QImage& before, const QImage& now) { return newRingIn(before, now, now.rect()).box; }

// The region of the window a ring lies in.
enum class Region { titleStrip, sidebar, page };
Region regionOf(const QRect& ring) {
  if (ring.bottom() < kStrip) return Region::titleStrip;
  return ring.right() < kPageLeft ? Region::sidebar : Region::page;
}

// Pixels of text in a session row's second line (its subtitle, below where a loading note could reach), left of
// where a long title ends: those that stand out from the row's own background, in either appearance.
int inkIn(const QImage& image, const QRect& row) {
  const int background = qGray(image.pixel(row.left() + 2, row.bottom() - 2));
  int ink = 0;
  for (int y = row.top() + 20; y <= row.bottom(); ++y) {
    for (int x = row.left() + 20; x < row.left() + 80; ++x) ink += std::abs(qGray(image.pixel(x, y)) - background) > 60;
  }
  return ink;
}

// The box of the ring-coloured pixels inside `area` alone.
QRect ringIn(const QImage& image, const QRect& area) {
  const QImage part = image.copy(area);
  QImage none(part.size(), QImage::Format_RGB32);
  none.fill(Qt::black);
  return newRing(none, part).translated(area.topLeft());
}

// Five sessions in two folders, newest first: the outline shows alpha (s1, s2, s3), then beta (s4, s5).
const char kSessions[] = R"({"available":true,"hasMore":false,"unassignedCount":0,"sessions":[
  {"scope":"s1","sessionId":"one","latestAt":1773126000000,"projectPath":"/p/alpha","title":"first","count":1},
  {"scope":"s2","sessionId":"two","latestAt":1773125000000,"projectPath":"/p/alpha","title":"second","count":1},
  {"scope":"s3","sessionId":"three","latestAt":1773124000000,"projectPath":"/p/alpha","title":"third","count":1},
  {"scope":"s4","sessionId":"four","latestAt":1773123000000,"projectPath":"/p/beta","title":"fourth","count":1},
  {"scope":"s5","sessionId":"five","latestAt":1773122000000,"projectPath":"/p/beta","title":"fifth","count":1}]})";

class KeyboardOnXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is missing (scripts/setup installs it)";
    ASSERT_TRUE(display.running() && screen.connected()) << "Xvfb did not start";
    QJsonArray scenario = sessionReplies();
    for (const QJsonObject& command : {
             // Paired, so no pairing card covers the pages.
             prefixed({"pairing-account"}, R"({"status":"PAIRED","account":{"displayName":"Lin"}})"),
             prefixed({"app-history", "--action", "statistics"}, R"({"available":true,"total":1,"tools":[{"tool":"act","count":1}]})"),
             prefixed({"app-history", "--action", "plans"}, R"({"available":true,"plans":[]})"),
             prefixed({"machine-library", "--action", "list"}, "{}"),
             prefixed({"machine-library", "--action", "scan"}, R"({"skills":[
               {"name":"alpha","path":"/s/alpha","source":"Codex","state":"available"},
               {"name":"beta","path":"/s/beta","source":"Codex","state":"available"}]})"),
             prefixed({"machine-library", "--action", "add-skill"}, R"({"added":true})"),
             prefixed({"app-control", "--action", "quit"}, "{}"),
         })
      scenario.append(command);
    bundle.writeScenario(scenario);
    launcher = start();
    ASSERT_TRUE(runUntil([&] { return (window = screen.shownWindow(QStringLiteral("Halvix"))).has_value(); }, 60s))
        << "the main window never showed";
    ASSERT_TRUE(screenShows([](const QImage&) { return true; }));
  }
  void TearDown() override {
    if (launcher) launcher->finish(0ms);
  }

  // The history's session pages.
  virtual QJsonArray sessionReplies() const { return {prefixed({"app-history", "--action", "sessions"}, kSessions)}; }

  std::unique_ptr<ChildProcess> start() const {
    return std::make_unique<ChildProcess>(
        std::vector<std::string>{bundle.launcher().string()},
        bundle.env({{"DISPLAY", display.name()}, {"QT_QPA_PLATFORM", "xcb"}, {"XDG_RUNTIME_DIR", bundle.tmp().string()}}));
  }

  QPoint at(int x, int y) const { return window->frame.topLeft() + QPoint(x, y); }
  QImage grab() const { return screen.grab(window->frame); }
  std::string shot(const QImage& image, const char* name) const {
    const std::string path = (bundle.scratch() / name).string();
    image.save(QString::fromStdString(path));
    return path;
  }
  // Grabs the window until `shown` holds for it (at most about 60 s: a loaded machine draws late).
  bool screenShows(const std::function<bool(const QImage&)>& shown) {
    for (int attempt = 0; attempt < 240; ++attempt) {
      if (const QImage image = grab(); !image.isNull() && shown(image)) return true;
      std::this_thread::sleep_for(250ms);
    }
    return false;
  }
  // Presses `key` and waits for a ring to appear where none was (inside `area` when given); its box in the window,
  // or an empty one.
  QRect pressAndFindRing(const char* key, QImage& before, const QRect& area = {}) {
    screen.pressKeys(key);
    return findRing(before, area);
  }
  // Waits for a ring to appear where none was in `before` (inside `area` when given); its box, or an empty one.
  QRect findRing(QImage& before, const QRect& area = {}) {
    QRect ring;
    screenShows([&](const QImage& now) {
      ring = newRing(before, now);
      if (!area.isNull()) ring &= area;
      if (ring.isEmpty()) return false;
      before = now;
      return true;
    });
    return ring;
  }
  // Tab from the stop `first` round the window until it comes back; each stop's ring.
  std::vector<QRect> tabRound(const QRect& first, QImage& before) {
    std::vector<QRect> stops{first};
    for (int press = 0; press < 60; ++press) {
      const QRect ring = pressAndFindRing("Tab", before);
      EXPECT_FALSE(ring.isEmpty()) << "Tab " << press + 1 << " shows no ring; see " << shot(before, "round.png");
      if (ring.isEmpty()) break;
      EXPECT_LT(ring.width() * ring.height(), 700 * 80) << "a ring round more than one control";
      if ((ring & stops.front()).width() * (ring & stops.front()).height() > ring.width() * ring.height() / 2) break;
      stops.push_back(ring);
    }
    return stops;
  }
  // A round's stops read as a person reads the window: the title strip, the sidebar, the page, and inside each
  // region line by line from the top, on one line from the left.
  static void expectReadingOrder(std::vector<QRect> stops) {
    ASSERT_GE(stops.size(), 8u);
    std::vector<Region> regions;
    for (const QRect& ring : stops) regions.push_back(regionOf(ring));
    const auto titleStart = std::find(regions.begin(), regions.end(), Region::titleStrip);
    ASSERT_NE(titleStart, regions.end()) << "no stop in the title strip";
    const auto offset = titleStart - regions.begin();
    std::rotate(regions.begin(), titleStart, regions.end());
    std::rotate(stops.begin(), stops.begin() + offset, stops.end());
    EXPECT_TRUE(std::is_sorted(regions.begin(), regions.end())) << "the title strip, the sidebar and the page out of order";
    EXPECT_EQ(std::count(regions.begin(), regions.end(), Region::titleStrip), 2) << "the title's menu and the account";
    EXPECT_GE(std::count(regions.begin(), regions.end(), Region::sidebar), 8) << "four items, the outline, account, 设置, collapse";
    for (std::size_t i = 1; i < stops.size(); ++i) {
      if (regionOf(stops[i]) != regionOf(stops[i - 1])) continue;
      const bool sameLine = stops[i].center().y() <= stops[i - 1].bottom() && stops[i].center().y() >= stops[i - 1].top();
      EXPECT_TRUE(sameLine ? stops[i].left() > stops[i - 1].left() : stops[i].top() > stops[i - 1].top())
          << "stop " << i << " at " << stops[i].x() << "," << stops[i].y() << " comes before the one at " << stops[i - 1].x()
          << "," << stops[i - 1].y();
    }
  }
  // Opens Skills (the sidebar's second item) and waits for its list to show the Codex heading and for the accent bar
  // at the sidebar's edge to end its slide beside the item: a picture taken while it still slides is never seen again.
  void openSkills() {
    const int skillsMiddle = kStrip + 10 + 34 + 16;
    screen.click(at(60, skillsMiddle));
    const QRect bar = ShellGeometry::indicatorFrame(skillsMiddle).toRect();
    ASSERT_TRUE(screenShows([&](const QImage& image) { return ringIn(image, QRect(0, kStrip, bar.width(), image.height() - kStrip)) == bar; }))
        << "the accent bar did not come to Skills; see " << shot(grab(), "skills.png");
    const QRect heading(270, 168, 80, 14);
    ASSERT_TRUE(screenShows([&](const QImage& image) {
      QSet<QRgb> colours;
      for (int y = heading.top(); y <= heading.bottom(); ++y) {
        for (int x = heading.left(); x <= heading.right(); ++x) colours.insert(image.pixel(x, y));
      }
      return colours.size() > 8;
    })) << "the Skills list did not fill; see " << shot(grab(), "skills.png");
  }
  // Whether the screen shows a ring round most of `box` (window coordinates).
  static bool ringRound(const QImage& image, const QRect& box) {
    return ringIn(image, box.adjusted(-4, -4, 4, 4)).width() > box.width() / 2;
  }
  // Tab until the ring is on the page's first control (the keyboard may start in the sidebar); that ring.
  QRect tabToThePage(QImage& before) {
    for (int press = 0; press < 20; ++press) {
      const QRect ring = pressAndFindRing("Tab", before);
      if (ring.isEmpty()) break;
      if (regionOf(ring) == Region::page && ring.top() < kStrip + 80) return ring;
    }
    return {};
  }
  // The statistics read so far, by session scope, in order.
  QStringList statisticsScopes() const {
    QStringList scopes;
    for (const QStringList& arguments : bundle.loggedArguments()) {
      if (arguments.mid(0, 3) == QStringList{"app-history", "--action", "statistics"}) scopes << arguments.value(arguments.indexOf("--scope") + 1);
    }
    return scopes;
  }

  TempBundle bundle;
  VirtualDisplay display;
  XScreen screen{display.name()};
  std::unique_ptr<ChildProcess> launcher;
  std::optional<XWindow> window;
};

TEST_F(KeyboardOnXvfb, TheHistoryOutlineMovesTheChosenSessionWithTheKeys) {
  // The outline lies under "最近会话": its first group row (28 points) and then the 36-point session rows.
  const int outlineTop = kStrip + 184;
  const QRect firstSession(18, outlineTop + 28, 184, 36);
  ASSERT_TRUE(screenShows([&](const QImage& image) {
    return bundle.callsOf({"app-history", "--action", "sessions", "--limit", "50", "--after", "0"}) >= 1 && inkIn(image, firstSession) > 40;
  })) << "no sessions in the outline; see " << shot(grab(), "outline.png");
  screen.click(at(firstSession.center().x(), firstSession.center().y()));
  ASSERT_TRUE(runUntil([&] { return statisticsScopes() == QStringList{"s1"}; }, 30s)) << statisticsScopes().join(' ').toStdString();

  // Each key waits for the read of the session it moves to.
  const struct {
    const char* key;
    QStringList read;
  } steps[] = {{"Down", {"s1", "s2"}}, {"Down", {"s1", "s2", "s3"}}, {"End", {"s1", "s2", "s3", "s5"}},
               {"Up", {"s1", "s2", "s3", "s5", "s4"}}};
  for (const auto& step : steps) {
    screen.pressKeys(step.key);
    EXPECT_TRUE(runUntil([&] { return statisticsScopes() == step.read; }, 30s))
        << step.key << ": " << statisticsScopes().join(' ').toStdString();
  }

  // Tab leaves the outline for the next sidebar control and Shift+Tab brings the keyboard back to the outline
  // itself: Home goes to the first row (the alpha group, which only opens and closes), Down on to the first
  // session, which is read again, and the ring marks its row.
  // The keys showed the ring on the row they are on (s4: below alpha's three sessions and beta's group row).
  const auto ringOn = [](const QRect& row) {
    return [row](const QImage& image) { return ringIn(image, row).width() > row.width() / 2; };
  };
  const QRect fourthSession = firstSession.translated(0, 3 * 36 + 28);
  ASSERT_TRUE(screenShows(ringOn(fourthSession))) << "no ring on the session the keys are on; see " << shot(grab(), "outline.png");
  // Only the sidebar's controls are watched: the page redraws while it reads the chosen session, and the accent bar
  // at the sidebar's edge slides to 会话历史.
  const QRect sidebar(6, kStrip, kPageLeft - 7, window->frame.height() - kStrip);
  QImage before = grab();
  ASSERT_FALSE(pressAndFindRing("Tab", before, sidebar).isEmpty()) << "Tab showed no ring; see " << shot(before, "outline.png");
  const QRect back = pressAndFindRing("shift+Tab", before, sidebar);
  EXPECT_TRUE(QRect(18, outlineTop, 184, 240).contains(back.center()))
      << "Shift+Tab did not come back to the outline: a ring at " << back.x() << "," << back.y() << " " << back.width() << "x"
      << back.height() << "; see " << shot(before, "outline.png");
  screen.pressKeys("Home");
  screen.pressKeys("Down");
  EXPECT_TRUE(runUntil([&] { return statisticsScopes().size() == 6 && statisticsScopes().back() == "s1"; }, 30s))
      << statisticsScopes().join(' ').toStdString();
  EXPECT_TRUE(screenShows(ringOn(firstSession))) << "no ring on the first session; see " << shot(grab(), "outline.png");
}

TEST_F(KeyboardOnXvfb, TabFollowsTheReadingOrderAndEveryStopShowsTheRing) {
  ASSERT_NO_FATAL_FAILURE(openSkills());

  // Closed with its red button and brought back by a second start, the window gives the keyboard to its page:
  // Space presses nothing, the next Tab rings the page's first control.
  // The pointer rests on an empty stretch of the title strip, where nothing lights up under it.
  screen.movePointer(at(330, kStrip / 2));
  ASSERT_TRUE(screenShows([](const QImage&) { return true; }));
  const QImage open = grab();
  screen.click(at(20, kStrip / 2));
  ASSERT_TRUE(runUntil([&] { return !screen.shownWindow(QStringLiteral("Halvix")); }, 30s)) << "the window did not close";
  EXPECT_EQ(start()->finish(60s).status, 0);
  // Back as it was (the close button's hover aside).
  const QRect belowButtons(0, kStrip, open.width(), open.height() - kStrip);
  ASSERT_TRUE(screenShows([&](const QImage& image) { return image.copy(belowButtons) == open.copy(belowButtons); }))
      << "the window did not come back; see " << shot(grab(), "reopened.png");
  screen.movePointer(at(330, kStrip / 2));
  const auto scans = [&] {
    const std::vector<QStringList> calls = bundle.loggedArguments();
    return std::count_if(calls.begin(), calls.end(), [](const QStringList& arguments) { return arguments.value(2) == QLatin1String("scan"); });
  };
  const auto scansBefore = scans();
  QImage before = grab();
  screen.pressKeys("space");
  const QRect first = pressAndFindRing("Tab", before);
  EXPECT_TRUE(screen.shownWindow(QStringLiteral("Halvix")).has_value()) << "Space hid the window again";
  EXPECT_EQ(scans(), scansBefore) << "Space pressed a control";
  EXPECT_EQ(regionOf(first), Region::page) << "the keyboard was not on the page; see " << shot(before, "reopened.png");
  EXPECT_LT(first.top(), kStrip + 80) << "not the page's first control";

  // From there Tab goes round the window until that first stop comes back, in reading order.
  expectReadingOrder(tabRound(first, before));
}

TEST_F(KeyboardOnXvfb, AnEndedSheetAndAButtonThatTurnsItselfOffLeaveTheKeyboardOnThePage) {
  ASSERT_NO_FATAL_FAILURE(openSkills());
  screen.movePointer(at(330, kStrip / 2));
  QImage before = grab();
  // The page's first line: 重新扫描, then 扫描文件夹, which opens the folder chooser's sheet.
  ASSERT_FALSE(tabToThePage(before).isEmpty()) << "Tab never reached the page; see " << shot(before, "skills.png");
  const QRect chooserButton = pressAndFindRing("Tab", before);
  ASSERT_EQ(regionOf(chooserButton), Region::page) << "see " << shot(before, "skills.png");
  // The sheet dims the window behind it, the sidebar too.
  const QRect sidebarMiddle(40, 400, 120, 40);
  const QImage sidebarBefore = grab().copy(sidebarMiddle);
  screen.pressKeys("space");
  ASSERT_TRUE(screenShows([&](const QImage& image) { return image.copy(sidebarMiddle) != sidebarBefore; }))
      << "no sheet; see " << shot(grab(), "sheet.png");
  screen.pressKeys("Escape");
  EXPECT_TRUE(screenShows([&](const QImage& image) { return ringRound(image, chooserButton) && image.copy(sidebarMiddle) == sidebarBefore; }))
      << "the keyboard did not come back to 扫描文件夹; see " << shot(grab(), "sheet-ended.png");

  // The Codex heading's box checks both entries; Tab goes on over its title and 添加 Skill to 添加已勾选（2）, whose
  // Space adds them and turns the button off while it works: the keyboard stays on the page.
  before = grab();
  const QRect box = pressAndFindRing("Tab", before);
  ASSERT_FALSE(box.isEmpty());
  screen.pressKeys("space");
  // The box's tick and 添加已勾选 turning on (filled with the accent) are drawn before Tab goes on: drawn later,
  // their new colours would read as a ring that moved.
  const QRect buttonBar(window->frame.width() / 2, window->frame.height() - 100, window->frame.width() / 2, 100);
  ASSERT_TRUE(screenShows([&](const QImage& now) {
    if (now.copy(box) == before.copy(box) || (newRing(before, now) & buttonBar).isEmpty()) return false;
    before = now;
    return true;
  })) << "the box did not check its entries; see " << shot(grab(), "checked.png");
  QRect addChecked;
  for (int press = 0; press < 3; ++press) addChecked = pressAndFindRing("Tab", before);
  ASSERT_TRUE(regionOf(addChecked) == Region::page && addChecked.left() > window->frame.width() / 2 &&
              addChecked.top() > window->frame.height() - 100)
      << "not on 添加已勾选: a ring at " << addChecked.x() << "," << addChecked.y() << "; see " << shot(before, "skills.png");
  // Round the filled button, not inside it where the accent does not show, nor cut by the bar it stands in.
  EXPECT_GT(addChecked.height(), 36) << "the ring is not all round 添加已勾选; see " << shot(before, "skills.png");
  EXPECT_GT(addChecked.width(), 80) << "the ring is not all round 添加已勾选; see " << shot(before, "skills.png");
  screen.pressKeys("space");
  ASSERT_TRUE(runUntil([&] { return bundle.callsOf({"machine-library", "--action", "add-skill", "--file", "/s/beta"}) == 1; }, 30s))
      << "the checked entries were not added";
  const QRect moved = findRing(before);
  EXPECT_EQ(regionOf(moved), Region::page) << "the keyboard left the page for a ring at " << moved.x() << "," << moved.y()
                                           << "; see " << shot(before, "added.png");
}

// Thirty sessions in one folder, newest first, with a second page of five older ones.
QString sessionPage(int first, int last, bool more) {
  QStringList sessions;
  for (int n = first; n <= last; ++n) {
    sessions << QStringLiteral(R"({"scope":"s%1","sessionId":"id%1","latestAt":%2,"projectPath":"/p/alpha","title":"session %1","count":1})")
                    .arg(n)
                    .arg(1773126000000LL - n * 60000LL);
  }
  return QStringLiteral(R"({"available":true,"hasMore":%1,"nextOffset":%2,"unassignedCount":0,"sessions":[%3]})")
      .arg(more ? "true" : "false")
      .arg(last)
      .arg(sessions.join(','));
}

// More sessions than the sidebar shows: the outline is far taller than its view.
class ManySessionsOnXvfb : public KeyboardOnXvfb {
 protected:
  QJsonArray sessionReplies() const override {
    return {prefixed({"app-history", "--action", "sessions", "--limit", "50", "--after", "30"}, sessionPage(31, 35, false)),
            prefixed({"app-history", "--action", "sessions"}, sessionPage(1, 30, true))};
  }
};

TEST_F(ManySessionsOnXvfb, TabReadsTheSidebarFromTheTopPastALongOutline) {
  ASSERT_NO_FATAL_FAILURE(openSkills());
  screen.movePointer(at(330, kStrip / 2));
  QImage before = grab();
  const QRect first = tabToThePage(before);
  ASSERT_FALSE(first.isEmpty()) << "Tab never reached the page; see " << shot(before, "skills.png");
  expectReadingOrder(tabRound(first, before));
}

TEST_F(ManySessionsOnXvfb, AfterLoadingMoreSessionsTheKeysGoOnAmongThem) {
  // The outline: the folder's row (28 points), then the 36-point session rows; its last row loads more.
  const int outlineTop = kStrip + 184;
  const QRect firstSession(18, outlineTop + 28, 184, 36);
  ASSERT_TRUE(runUntil([&] { return bundle.callsOf({"app-history", "--action", "sessions", "--limit", "50", "--after", "0"}) >= 1; }, 60s));
  ASSERT_TRUE(screenShows([&](const QImage& image) { return inkIn(image, firstSession) > 40; }))
      << "no sessions in the outline; see " << shot(grab(), "outline.png");
  screen.click(at(firstSession.center().x(), firstSession.center().y()));
  ASSERT_TRUE(runUntil([&] { return statisticsScopes() == QStringList{"s1"}; }, 30s)) << statisticsScopes().join(' ').toStdString();
  screen.pressKeys("End");
  screen.pressKeys("Return");
  ASSERT_TRUE(runUntil([&] { return bundle.callsOf({"app-history", "--action", "sessions", "--limit", "50", "--after", "30"}) == 1; }, 30s))
      << "加载更多会话… did not load the next page";
  // The keys go to the first session the page brought (its ring in sight); Down reads the one after it. Until the
  // page's answer is in, the ring stays on the 28-point 加载更多会话… row, so only a ring round a 36-point session
  // row tells the keys have moved on.
  const QRect outlineView(6, outlineTop - 8, kPageLeft - 7, 420);
  QRect ring;
  EXPECT_TRUE(screenShows([&](const QImage& image) {
    ring = ringIn(image, outlineView);
    return ring.height() > 33 && ring.height() < 60;
  })) << "no ring on a session row (the last ring: " << ring.height() << " high); see " << shot(grab(), "more.png");
  screen.pressKeys("Down");
  EXPECT_TRUE(runUntil([&] { return statisticsScopes().size() == 2; }, 30s)) << statisticsScopes().join(' ').toStdString();
  EXPECT_EQ(statisticsScopes().value(1), "s32") << "Down went on from " << statisticsScopes().join(' ').toStdString();
}

}  // namespace
