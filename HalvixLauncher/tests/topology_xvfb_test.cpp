// The real launcher on a real X server (Xvfb) in a temporary bundle, polling the fake relay on 127.0.0.1 with the
// diagram scenario: screen grabs show the relay's four clients and three machines as cards on both sides of the
// hub, and the hub moving between two grabs (the frame timer runs while the diagram is on screen).
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <thread>

#include "kit/KitColor.h"
#include "kit/core/FlightTheme.h"
#include "support/ChildProcess.h"
#include "support/RelayFixture.h"
#include "support/TempBundle.h"

#include "VirtualDisplay.h"
#include "XScreen.h"

namespace {

using namespace testing_support;

QJsonObject scenario(const char* name)
{
  QFile file(QStringLiteral(HALVIX_TEST_DATA "/topology/") + name + ".json");
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return QJsonDocument::fromJson(file.readAll()).object();
}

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

TEST(TopologyOnXvfb, TheRelaysNodesAreCardsAroundAMovingHub)
{
  if (!VirtualDisplay::available())
    GTEST_SKIP() << "Xvfb is missing (scripts/setup installs it)";
  ensureCoreApplication();
  FakeRelay relay(scenario("diagram"));
  CredentialFiles files;  // the scenario's snapshot names this machine "m-studio"
  files.writeConfig(QStringLiteral("ws://127.0.0.1:%1/x").arg(relay.port()), QStringLiteral("tok-secret-1"),
                    QStringLiteral("m-studio"));
  TempBundle bundle;
  // The account is paired, so no pairing card covers the page.
  bundle.writeScenario({scripted({"pairing-account"},
                                 {answer({out(R"({"status":"PAIRED","account":{"displayName":"Lin Wei"}})")})})});
  VirtualDisplay server;
  XScreen screen(server.name());
  ASSERT_TRUE(server.running() && screen.connected()) << "Xvfb did not start";
  const std::string display = server.name();

  ChildProcess launcher({bundle.launcher().string()},
                        bundle.env({{"DISPLAY", display},
                                    {"QT_QPA_PLATFORM", "xcb"},
                                    {"XDG_RUNTIME_DIR", bundle.tmp().string()},
                                    {"HALVIX_WORK_DIRECTORY", files.root().toStdString()}}));

  // Poll until both columns show their cards (a loaded machine may take a while to start and poll).
  const QRgb light = toQColor(FlightTheme::bg2.resolve(Appearance::aqua)).rgb();
  const QRgb dark = toQColor(FlightTheme::bg2.resolve(Appearance::darkAqua)).rgb();
  QImage first;
  std::vector<QRect> cards;
  for (int attempt = 0; attempt < 60; ++attempt) {
    ASSERT_TRUE(launcher.stillRunningAfter(std::chrono::milliseconds(500))) << "the launcher ended";
    first = screen.grab();
    if (first.isNull())
      continue;
    cards = cardsOfColour(first, light, 80);
    if (cards.size() < 7)
      cards = cardsOfColour(first, dark, 80);
    if (cards.size() >= 7)
      break;
  }
  EXPECT_FALSE(relay.requests("/api/desktop/topology").empty()) << "the launcher polled the fake relay";
  ASSERT_EQ(cards.size(), 7u) << "four client cards and three machine cards";

  // Two columns: four cards of one width on the left, three on the right, the hub between them.
  std::sort(cards.begin(), cards.end(), [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
  const int gapLeft = cards[3].right(), gapRight = cards[4].left();
  for (int i = 0; i < 4; ++i)
    EXPECT_LT(cards[i].right(), gapRight) << "client card " << i;
  EXPECT_GT(gapRight - gapLeft, 150) << "room for the hub between the columns";

  // The hub moves while the diagram is on screen: a later grab differs, between the columns.
  QRect moved;
  for (int attempt = 0; attempt < 20 && moved.isEmpty(); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const QImage later = screen.grab();
    if (!later.isNull() && later.size() == first.size())
      moved = changedArea(first, later) & QRect(gapLeft + 1, 0, gapRight - gapLeft - 1, first.height());
  }
  EXPECT_FALSE(moved.isEmpty()) << "the diagram animates";

  launcher.finish(std::chrono::milliseconds(0));
}

}  // namespace
