// The caption under the diagram's hub in the smallest window: with the feed on the right and at the bottom, at
// scale 1 and 2, every line of it stays clear of every card and still says something.
// The real delegate (offscreen) with the fake relay's diagram scenario on its home page.
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "KitTestSupport.h"
#include "LauncherComposition.h"
#include "TopologyTestSupport.h"
#include "home/FlightFeedPanel.h"
#include "home/FlightHomePage.h"
#include "relay/PlaceholderPairing.h"
#include "shell/HalvixLauncher.h"
#include "topology/FlightTopology.h"

#include <memory>
#include <optional>

namespace {

class HubCaption : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ensureApplication(); }
  ReduceMotionScope still{true};
};

TEST_F(HubCaption, StaysClearOfTheCardsInTheSmallestWindow) {
  const struct {
    FlightFeedPanel::Placement placement;
    double scale;
  } cases[] = {
      {FlightFeedPanel::Placement::right, 1},
      {FlightFeedPanel::Placement::right, 2},
      {FlightFeedPanel::Placement::bottom, 1},
      {FlightFeedPanel::Placement::bottom, 2},
  };
  for (const auto& c : cases) {
    const std::string what = FlightFeedPanel::rawValue(c.placement).toStdString() + " at scale " + std::to_string(int(c.scale));
    QTemporaryDir folder;
    LauncherEnvironment environment;
    environment.areas = standardLauncherAreas();
    environment.areas.pairing = [](LauncherHost&) { return std::make_unique<PlaceholderPairing>(); };
    environment.visibleScreenFrame = [] { return std::optional<QRectF>(QRectF(0, 0, 1440, 900)); };
    environment.defaults = std::make_shared<QSettings>(folder.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat);
    environment.defaults->setValue(FlightHomePage::kPlacementKey, FlightFeedPanel::rawValue(c.placement));
    HalvixLauncher launcher(std::move(environment));
    launcher.applicationDidFinishLaunching();
    ASSERT_TRUE(QTest::qWaitFor([&] { return launcher.launchFinished(); })) << what;
    launcher.window()->resize(700, 560);
    auto* page = qobject_cast<FlightHomePage*>(launcher.flightHomeView());
    ASSERT_NE(page, nullptr) << what;
    page->topology->model().setSnapshot(fixtureSnapshot("diagram"));
    page->topology->setRelayState(FlightRelayState::connected);
    QCoreApplication::processEvents();
    renderView(launcher.window(), c.scale);

    const std::vector<StarNode>& cards = page->topology->nodesDrawn();
    ASSERT_FALSE(cards.empty()) << what;
    const auto& captions = page->topology->hubCaptionsDrawn();
    ASSERT_EQ(captions.size(), 2u) << what << ": the relay's state and its traffic";
    for (const FlightTopology::HubCaptionLine& line : captions) {
      EXPECT_FALSE(line.text.isEmpty()) << what;
      for (const StarNode& card : cards) {
        const QRectF cardRect(card.rect.x, card.rect.y, card.rect.width, card.rect.height);
        EXPECT_FALSE(line.box.intersects(cardRect))
            << what << ": \"" << line.text.toStdString() << "\" runs into the card " << card.name.toStdString();
      }
    }
  }
}

}  // namespace
