// The real launcher on a real X server (Xvfb) in a temporary bundle, polling the fake relay on 127.0.0.1 with the
// diagram scenario: screen grabs show the relay's four clients and three machines as cards on both sides of the
// hub, and the hub moving between two grabs (the frame timer runs while the diagram is on screen), holding still
// under a question left open and turning again once it is answered by keys or by a click.
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

#include <filesystem>
#include <functional>
#include <thread>

#include "home/core/FlightPageGeometry.h"
#include "kit/KitColor.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/Palette.h"
#include "support/ChildProcess.h"
#include "support/RelayFixture.h"
#include "support/TempBundle.h"

#include "DiagramRelayScenario.h"
#include "FocusRingPixels.h"
#include "Polling.h"
#include "VirtualDisplay.h"
#include "WindowManager.h"
#include "XScreen.h"

namespace {

using namespace testing_support;

// Rectangles filled with `fill` at least `minWidth` wide and 20 rows high: the diagram's cards (their faces are
// one flat colour around the texts, and nothing else on the page uses it over such a width). Rows of a card
// are joined across its text lines.
std::vector<QRect> cardsOfColour(const QImage& image, QRgb fill, int minWidth)
{
  std::vector<QRect> cards;
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width();) {
      int end = x;
      while (end < image.width() && (line[end] & 0xFFFFFF) == (fill & 0xFFFFFF))
        ++end;
      if (end - x >= minWidth) {
        const QRect run(x, y, end - x, 1);
        auto joined = std::find_if(cards.begin(), cards.end(), [&](const QRect& card) {
          return card.bottom() >= y - 20 && std::abs(card.left() - run.left()) <= 10 &&
                 std::abs(card.right() - run.right()) <= 10;
        });
        if (joined != cards.end())
          *joined |= run;
        else
          cards.push_back(run);
      }
      x = std::max(end, x + 1);
    }
  }
  std::erase_if(cards, [](const QRect& card) { return card.height() < 20; });
  return cards;
}

// A colour close to `wanted` (each channel within `tolerance`).
bool near(QRgb pixel, QRgb wanted, int tolerance = 24)
{
  return std::abs(qRed(pixel) - qRed(wanted)) <= tolerance && std::abs(qGreen(pixel) - qGreen(wanted)) <= tolerance &&
         std::abs(qBlue(pixel) - qBlue(wanted)) <= tolerance;
}

// The box around the pixels that differ between two grabs.
QRect changedArea(const QImage& a, const QImage& b)
{
  QRect box;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y))
        box |= QRect(x, y, 1, 1);
  return box;
}

// The real launcher of a temporary bundle on a private Xvfb, paired, polling the fake relay's diagram scenario.
class TopologyOnXvfb : public ::testing::Test {
 protected:
  // Whether openbox manages the windows.
  virtual bool underWindowManager() const { return false; }

  void SetUp() override
  {
    if (!VirtualDisplay::available())
      GTEST_SKIP() << "Xvfb is missing (scripts/setup installs it)";
    if (underWindowManager() && !WindowManager::available())
      GTEST_SKIP() << "openbox is missing (scripts/setup installs it)";
    ASSERT_TRUE(server.running() && screen.connected()) << "Xvfb did not start";
    if (underWindowManager()) {
      manager.emplace(server.name());
      ASSERT_TRUE(manager->running()) << "the window manager did not take the screen";
    }
    // The scenario's snapshot names this machine "m-studio".
    files.writeConfig(QStringLiteral("ws://127.0.0.1:%1/x").arg(relay.port()), QStringLiteral("tok-secret-1"),
                      QStringLiteral("m-studio"));
    // The account is paired, so no pairing card covers the page; the uninstall answers that nothing was cleaned.
    bundle.writeScenario(
        {scripted({"pairing-account"}, {answer({out(R"({"status":"PAIRED","account":{"displayName":"Lin Wei"}})")})}),
         scripted({"uninstall-mac"}, replyOnly(R"({"cleaned":false})"))});
    launcher = std::make_unique<ChildProcess>(
        std::vector<std::string>{bundle.launcher().string()},
        bundle.env({{"DISPLAY", server.name()},
                    {"QT_QPA_PLATFORM", "xcb"},
                    {"XDG_RUNTIME_DIR", bundle.tmp().string()},
                    {"HALVIX_WORK_DIRECTORY", files.root().toStdString()}}));
  }
  void TearDown() override
  {
    if (launcher)
      launcher->finish(std::chrono::milliseconds(0));
  }

  // The screen once both columns show their cards (a loaded machine may take a while to start and poll), with
  // the cards found on it.
  std::pair<QImage, std::vector<QRect>> waitForCards()
  {
    const QRgb light = toQColor(FlightTheme::bg2.resolve(Appearance::aqua)).rgb();
    const QRgb dark = toQColor(FlightTheme::bg2.resolve(Appearance::darkAqua)).rgb();
    QImage shown;
    std::vector<QRect> cards;
    // As long as the launcher runs (a window manager and a busy machine make the first frames late).
    pollUntil([&] {
      if (!launcher->stillRunningAfter(std::chrono::milliseconds(0)))
        return true;
      shown = screen.grab();
      if (shown.isNull())
        return false;
      cards = cardsOfColour(shown, light, 80);
      if (cards.size() < 7)
        cards = cardsOfColour(shown, dark, 80);
      return cards.size() >= 7;
    }, std::chrono::seconds(120));
    std::sort(cards.begin(), cards.end(), [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
    return {shown, cards};
  }

  // Whether `area` of the screen changes from `before` within a few seconds (the hub turns).
  bool movesFrom(const QImage& before, const QRect& area)
  {
    for (int attempt = 0; attempt < 20; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      const QImage later = screen.grab();
      if (!later.isNull() && later.size() == before.size() && !(changedArea(before, later) & area).isEmpty())
        return true;
    }
    return false;
  }

  WithCoreApplication application;
  FakeRelay relay{quietDiagramScenario()};
  CredentialFiles files;
  TempBundle bundle;
  VirtualDisplay server;
  XScreen screen{server.name()};
  std::optional<WindowManager> manager;
  std::unique_ptr<ChildProcess> launcher;
};

TEST_F(TopologyOnXvfb, TheRelaysNodesAreCardsAroundAMovingHub)
{
  const auto [first, cards] = waitForCards();
  EXPECT_FALSE(relay.requests("/api/desktop/topology").empty()) << "the launcher polled the fake relay";
  ASSERT_EQ(cards.size(), 7u) << "four client cards and three machine cards";

  // Two columns: four cards of one width on the left, three on the right, the hub between them.
  const int gapLeft = cards[3].right(), gapRight = cards[4].left();
  for (int i = 0; i < 4; ++i)
    EXPECT_LT(cards[i].right(), gapRight) << "client card " << i;
  EXPECT_GT(gapRight - gapLeft, 150) << "room for the hub between the columns";

  // The hub moves while the diagram is on screen: a later grab differs, between the columns.
  EXPECT_TRUE(movesFrom(first, QRect(gapLeft + 1, 0, gapRight - gapLeft - 1, first.height()))) << "the diagram animates";
}

// A question left open over the page holds the diagram still while the relay goes on being asked; answered by
// Escape, by a click on 取消 or by Return, the hub turns again.
TEST_F(TopologyOnXvfb, AnUnansweredQuestionHoldsTheDiagramStillAndTheHubTurnsAgainOnceItIsAnswered)
{
  const auto [first, cards] = waitForCards();
  ASSERT_EQ(cards.size(), 7u) << "four client cards and three machine cards";
  const std::optional<XWindow> window = screen.waitForWindow([&](const XWindow& candidate) {
    return candidate.mapped && candidate.pid == launcher->pid() && !candidate.title.isEmpty();
  });
  ASSERT_TRUE(window);
  const QRect frame = window->frame;
  // Sheets draw in the dark appearance whatever the window's: the question's danger button has a red label.
  const QRgb danger = toQColor(Palette::bad.resolve(Appearance::darkAqua)).rgb();
  const QRect sheetRight(frame.center().x(), frame.top() + 40, frame.width() / 2 - 10, 300);
  const auto dangerLabel = [&] {
    QRect box;
    const QImage shown = screen.grab();
    for (int y = sheetRight.top(); y <= sheetRight.bottom(); ++y)
      for (int x = sheetRight.left(); x <= sheetRight.right(); ++x)
        if (near(shown.pixel(x, y), danger))
          box |= QRect(x, y, 1, 1);
    return box.width() > 10 ? box : QRect();
  };

  const struct {
    const char* how;
    std::function<void(const QRect& dangerLabel)> answer;
  } answers[] = {
      {"Escape", [&](const QRect&) { screen.pressKeys("Escape"); }},
      // The red is the danger button's label; 取消 (56 points wide) lies 8 points left of that button, whose
      // label is set 16 points in.
      {"a click on 取消", [&](const QRect& label) { screen.click(QPoint(label.left() - 50, label.center().y())); }},
      {"Return", [&](const QRect&) { screen.pressKeys("Return"); }},
  };
  for (const auto& round : answers) {
    SCOPED_TRACE(round.how);
    // The title strip's title opens the menu; without a tray its first item is the uninstall.
    screen.click(QPoint(frame.center().x(), frame.top() + 19));
    const std::optional<XWindow> menu = screen.waitForWindow(
        [&](const XWindow& candidate) { return candidate.mapped && candidate.popup && candidate.pid == launcher->pid(); },
        std::chrono::seconds(20));
    ASSERT_TRUE(menu) << "the title opened no menu";
    screen.click(QPoint(menu->frame.center().x(), menu->frame.top() + menu->frame.height() / 5));
    QRect label;
    ASSERT_TRUE(pollUntil([&] { return !(label = dangerLabel()).isEmpty(); }, std::chrono::seconds(20)))
        << "no uninstall question";
    // The status bar at the window's foot, and above it, below the sheet and its shadow (about 47 points below the
    // label), between the columns: the hub.
    const int statusHeight = int(kFlightStatusHeight);
    const QRect statusBar(frame.left(), frame.bottom() + 1 - statusHeight, frame.width(), statusHeight);
    const QRect hub(cards[3].right() + 1, label.bottom() + 60, cards[4].left() - cards[3].right() - 1,
                    statusBar.top() - 4 - (label.bottom() + 60));
    // Relay steps (one a second) go by: once the launcher has taken the first, it has finished showing the sheet (a
    // grab may fall between the flushes of its first paint); across the next two nothing under it changes.
    const auto relayStepsGoBy = [&](std::size_t steps) {
      const std::size_t asked = relay.requests().size();
      return pollUntil([&] { return relay.requests().size() >= asked + steps && launcher->stillRunningAfter(std::chrono::milliseconds(0)); },
                       std::chrono::seconds(60));
    };
    ASSERT_TRUE(relayStepsGoBy(1));
    QImage held = screen.grab();
    for (;;) {
      ASSERT_TRUE(relayStepsGoBy(2));
      const QImage now = screen.grab();
      // The request time in the status bar changes its width as a topology reply changes its digits: the sheet then
      // takes its picture of the window anew, the hub drawn at that moment. That is no motion; the next two steps
      // are looked at instead.
      if (!(changedArea(held, now) & statusBar).isEmpty()) {
        held = now;
        continue;
      }
      EXPECT_TRUE((changedArea(held, now) & hub).isEmpty()) << "the diagram moved under the question";
      break;
    }

    round.answer(label);
    ASSERT_TRUE(pollUntil([&] { return dangerLabel().isEmpty(); }, std::chrono::seconds(20))) << "the question stayed";
    EXPECT_TRUE(movesFrom(screen.grab(), hub)) << "the hub stood still after the answer";
  }
  EXPECT_EQ(bundle.callsOf(QStringList{"uninstall-mac"}), 1) << "Return confirmed the last question only";
}

// The first client card moved down from its context menu, chosen by keys while the pointer rests on the card:
// the hover look goes to the card that comes under the pointer, not to the one the last picture had there.
TEST_F(TopologyOnXvfb, ACardMovedFromItsMenuLeavesTheHoverToTheCardThatComesUnderThePointer)
{
  const auto [first, cards] = waitForCards();
  ASSERT_EQ(cards.size(), 7u) << "four client cards and three machine cards";
  std::vector<QRect> clients(cards.begin(), cards.begin() + 4);
  std::sort(clients.begin(), clients.end(), [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
  const QRect slot = clients[0];
  const QPoint rest = slot.center();

  // A hovered card has a face of its own colour (the others fade); its name is the dark ink on it.
  const QRgb hoveredFace = toQColor(FlightTheme::bg3.resolve(Appearance::aqua)).rgb();
  const auto hoveredOnSlot = [&](const QImage& shown) {
    const std::vector<QRect> lit = cardsOfColour(shown, hoveredFace, 80);
    return lit.size() == 1 && lit[0].contains(rest);
  };
  const auto nameInk = [&](const QImage& shown) {
    // Right of the status dot, left of the count, over the first line.
    const QRect band(slot.left() + 24, slot.top(), slot.width() / 2, std::min(slot.height(), 30));
    std::vector<QPoint> ink;
    for (int y = band.top(); y <= band.bottom(); ++y)
      for (int x = band.left(); x <= band.right(); ++x)
        if (qGray(shown.pixel(x, y)) < 110)
          ink.push_back(QPoint(x, y));
    return ink;
  };

  screen.movePointer(rest);
  QImage shown;
  ASSERT_TRUE(pollUntil([&] { return hoveredOnSlot(shown = screen.grab()); }, std::chrono::seconds(20)))
      << "the first client card took no hover";
  const std::vector<QPoint> movedName = nameInk(shown);
  ASSERT_FALSE(movedName.empty());

  screen.rightClick(rest);
  ASSERT_TRUE(screen.waitForWindow(
      [&](const XWindow& candidate) { return candidate.mapped && candidate.popup && candidate.pid == launcher->pid(); },
      std::chrono::seconds(20)))
      << "no context menu";
  // 查看详情, 向上移动, 向下移动.
  for (int item = 0; item < 3; ++item)
    screen.pressKeys("Down");
  screen.pressKeys("Return");

  // The card under the pointer is drawn hovered, and it is another card than the one moved away.
  EXPECT_TRUE(pollUntil(
      [&] {
        const QImage now = screen.grab();
        return hoveredOnSlot(now) && nameInk(now) != movedName;
      },
      std::chrono::seconds(20)))
      << "the hover stayed with the card that moved away, or went to none";
}

// Without a window manager and under openbox.
class TopologyUnderEitherX : public TopologyOnXvfb, public ::testing::WithParamInterface<bool> {
 protected:
  bool underWindowManager() const override { return GetParam(); }
};

// Keys alone, as a person's hands press them: Tab goes round the window until the diagram has the keyboard (the
// ring round the top client card), Down moves the ring to the next card, Return opens that card (its neighbours
// fold into group cards) and Escape closes it again; the menu key and Shift+F10 open the card's menu, which
// Escape closes; the menu opens on 查看详情, so one Return opens the node drawer, which takes the keyboard on its
// close button (its ring at once), whose Space gives the keyboard back to the card.
TEST_P(TopologyUnderEitherX, TabReachesTheDiagramWhoseCardsTheKeysMoveAmongOpenAndClose)
{
  const auto [first, cards] = waitForCards();
  ASSERT_EQ(cards.size(), 7u) << "four client cards and three machine cards";
  const QRgb lightFace = toQColor(FlightTheme::bg2.resolve(Appearance::aqua)).rgb();
  const QRgb face = cardsOfColour(first, lightFace, 80).size() == cards.size()
                        ? lightFace
                        : toQColor(FlightTheme::bg2.resolve(Appearance::darkAqua)).rgb();
  const int gap = cards[4].left();  // the machine column begins here; the client cards lie left of it
  const auto clients = [&](const QImage& shown) {
    std::vector<QRect> left = cardsOfColour(shown, face, 80);
    std::erase_if(left, [&](const QRect& card) { return card.left() >= gap; });
    std::sort(left.begin(), left.end(), [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
    return left;
  };
  std::vector<QRect> column = clients(first);
  ASSERT_EQ(column.size(), 4u);
  std::optional<XWindow> window;
  ASSERT_TRUE(pollUntil([&] {
    for (const XWindow& candidate : underWindowManager() ? screen.managedWindows() : screen.windows())
      if (candidate.mapped && candidate.pid == launcher->pid() && !candidate.title.isEmpty())
        window = candidate;
    return window.has_value();
  }));
  // Without a window manager keys go to the window under the pointer: it rests on the page's header, off the cards.
  screen.movePointer(QPoint(gap - 40, window->frame.top() + 60));

  // A ring round `card`: ring colours all along the strips just outside its face, on its four sides.
  const auto ringRound = [](const QImage& shown, const QRect& card) {
    const QRect sides[] = {QRect(card.left() + 12, card.top() - 6, card.width() - 24, 5),
                           QRect(card.left() + 12, card.bottom() + 2, card.width() - 24, 5),
                           QRect(card.left() - 6, card.top() + 12, 5, card.height() - 24),
                           QRect(card.right() + 2, card.top() + 12, 5, card.height() - 24)};
    for (const QRect& side : sides) {
      int ring = 0;
      for (int y = side.top(); y <= side.bottom(); ++y)
        for (int x = side.left(); x <= side.right(); ++x)
          ring += ringColoured(shown.pixel(x, y));
      if (ring < std::max(side.width(), side.height()) / 2)
        return false;
    }
    return true;
  };
  // Ring colours that came where the diagram is not (another control took the keyboard), against `before`.
  QRect diagramArea;
  for (const QRect& card : cards)
    diagramArea |= card.adjusted(-14, -60, 14, 60);
  const auto ringElsewhere = [&](const QImage& before, const QImage& shown) {
    const NewRing ring = newRingIn(before, shown, shown.rect());
    return ring.pixels > 20 && !diagramArea.contains(ring.box);
  };

  // Tab, stop by stop, until the ring is round the top client card.
  QImage before = screen.grab();
  bool reached = false;
  for (int press = 0; press < 40 && !reached; ++press) {
    screen.pressKeys("Tab");
    QImage shown;
    ASSERT_TRUE(pollUntil(
        [&] {
          shown = screen.grab();
          reached = ringRound(shown, column[0]);
          return reached || ringElsewhere(before, shown);
        },
        std::chrono::seconds(20)))
        << "Tab " << press + 1 << " showed no ring";
    before = shown;
  }
  ASSERT_TRUE(reached) << "Tab never reached the diagram";

  screen.pressKeys("Down");
  EXPECT_TRUE(pollUntil([&] { const QImage shown = screen.grab(); return ringRound(shown, column[1]) && !ringRound(shown, column[0]); },
                        std::chrono::seconds(20)))
      << "Down did not move the ring to the second client card";

  // Return opens it: the client column shows the group above, the open card and the group below.
  screen.pressKeys("Return");
  EXPECT_TRUE(pollUntil([&] { return clients(screen.grab()).size() == 3; }, std::chrono::seconds(20)))
      << "Return opened no card";

  // The card's menu, by either key, and Escape closes it (the card stays open).
  const auto menuShown = [&] {
    const std::vector<XWindow> shown = screen.shownWindowsOf(launcher->pid());
    return std::any_of(shown.begin(), shown.end(), [](const XWindow& candidate) { return candidate.popup; });
  };
  for (const char* keys : {"Menu", "shift+F10"}) {
    SCOPED_TRACE(keys);
    screen.pressKeys(keys);
    EXPECT_TRUE(pollUntil(menuShown, std::chrono::seconds(20))) << "no menu";
    screen.pressKeys("Escape");
    EXPECT_TRUE(pollUntil([&] { return !menuShown(); }, std::chrono::seconds(20))) << "the menu stayed";
  }
  // Once the menu's place is painted again: the card is still open.
  EXPECT_TRUE(pollUntil([&] { return clients(screen.grab()).size() == 3; }, std::chrono::seconds(20)))
      << "the card closed with its menu";

  // 查看详情 from the card's menu, highlighted as the menu opens, by one Return: the node drawer opens over the
  // machine column with the ring round its close button (a small square), whose Space gives the keyboard back to
  // the diagram: the ring round the open card again, the machine cards in sight.
  const std::vector<QRect> open = clients(screen.grab());
  ASSERT_EQ(open.size(), 3u);
  // The machine cards as they showed first, still to be seen (the drawer's own buttons and rows share their face).
  const std::vector<QRect> machinesFirstSeen(cards.begin() + 4, cards.end());
  const auto machineCards = [&](const QImage& shown) {
    const std::vector<QRect> seen = cardsOfColour(shown, face, 80);
    return std::count_if(machinesFirstSeen.begin(), machinesFirstSeen.end(),
                         [&](const QRect& card) { return std::find(seen.begin(), seen.end(), card) != seen.end(); });
  };
  screen.pressKeys("Menu");
  ASSERT_TRUE(pollUntil(menuShown, std::chrono::seconds(20))) << "no menu";
  screen.pressKeys("Return");
  ASSERT_TRUE(pollUntil([&] { return machineCards(screen.grab()) == 0; }, std::chrono::seconds(20))) << "one Return opened no drawer";
  // Rings are looked for over the machine column the drawer covers, clear of the hub's turning rings.
  const QRect drawerArea(QPoint(gap - 20, cards[4].top() - 120), QPoint(window->frame.right(), cards.back().bottom() + 120));
  // The drawer as it opened, once the ring it opened with shows and holds still (judged by the ring's own pixels:
  // the drawer lets the diagram behind it show through, and that goes on moving); Tab moves the ring on to its
  // next control, and the ring that went away is the one the drawer opened with.
  const auto ringPixels = [&](const QImage& shown) {
    std::vector<bool> ring;
    for (int y = drawerArea.top(); y <= drawerArea.bottom(); ++y)
      for (int x = drawerArea.left(); x <= drawerArea.right(); ++x)
        ring.push_back(ringColoured(shown.pixel(x, y)));
    return ring;
  };
  QImage opened = screen.grab();
  ASSERT_TRUE(pollUntil([&] {
    const QImage shown = screen.grab();
    const std::vector<bool> ring = ringPixels(shown);
    const bool still = ring == ringPixels(std::exchange(opened, shown));
    return still && std::count(ring.begin(), ring.end(), true) > 20;
  }, std::chrono::seconds(20))) << "the drawer showed no ring that held still";
  screen.pressKeys("Tab");
  ASSERT_TRUE(pollUntil([&] { return newRingIn(opened, screen.grab(), drawerArea).pixels > 20; }, std::chrono::seconds(20)))
      << "Tab in the drawer showed no ring";
  const NewRing went = newRingIn(screen.grab(), opened, drawerArea);
  EXPECT_TRUE(went.pixels > 20 && went.box.width() < 40 && std::abs(went.box.width() - went.box.height()) < 8)
      << "the drawer did not open with the ring round its close button (the ring that went: " << went.box.width() << "x"
      << went.box.height() << ")";
  screen.pressKeys("shift+Tab");
  screen.pressKeys("space");
  EXPECT_TRUE(pollUntil([&] { const QImage shown = screen.grab(); return machineCards(shown) == 3 && ringRound(shown, open[1]); },
                        std::chrono::seconds(20)))
      << "closing the drawer did not give the keyboard back to the open card";

  screen.pressKeys("Escape");
  EXPECT_TRUE(pollUntil([&] { return clients(screen.grab()).size() == 4; }, std::chrono::seconds(20)))
      << "Escape left the card open";
}

INSTANTIATE_TEST_SUITE_P(X, TopologyUnderEitherX, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
  return info.param ? std::string("UnderOpenbox") : std::string("WithoutWindowManager");
});

}  // namespace
