// The flight home page's frames (header, stage, feed, status bar) and the diagram laid out in its stage, without
// widgets: the feed at the bottom gives way on a short page so that the diagram keeps its hub, the captions
// under it and its cards whole, and nothing overlaps in the smallest window.
#include <gtest/gtest.h>

#include "home/core/FlightPageGeometry.h"
#include "shell/core/ShellGeometry.h"
#include "topology/core/FlightHubLayout.h"

namespace {

const double kDiagramMinimum = flightDiagramMinimumHeight(flightLayoutBottomReserve(false, std::nullopt));

double bottomOf(const KitRect& r) { return r.y + r.height; }

// A card as the relay shows it: `rows` projects or sessions under its name.
StarNode card(const QString& id, bool left, int rows)
{
  StarNode node;
  node.id = id;
  node.left = left;
  for (int i = 0; i < rows; ++i)
    node.children.append(QStringLiteral("row"));
  return node;
}

TEST(FlightPageLayout, TheFeedGivesWayOnlyWhereTheDiagramNeedsTheRoom)
{
  EXPECT_EQ(kDiagramMinimum, 311);  // three cards with a row each: 3 × 69 + 2 × 12 + 16, with the band's edges
  const struct {
    double width, height;
    std::optional<bool> right;
    double stage, feed;
    bool onRight;
  } rows[] = {
      {700, 722, std::nullopt, 400, 230, false},  // the 920 x 760 window: as always
      {644, 522, std::nullopt, 290, 140, false},  // the smallest window: the feed keeps its header and two rows
      {900, 600, std::nullopt, 311, 197, false},  // the diagram gets what it asks for, the feed the rest
      {900, 630, false, 311, 227, false},
      {1041, 600, std::nullopt, 508, 508, true},  // on the right the whole height: nothing to give way
      {400, 600, true, 508, 508, true},
      {700, 300, std::nullopt, 68, 140, false},  // too short for both: the feed keeps its least
      {700, 80, std::nullopt, 0, 0, false},
  };
  for (const auto& row : rows) {
    const FlightPageFrames frames = flightPageFrames(row.width, row.height, row.right, kDiagramMinimum);
    EXPECT_EQ(frames.feedOnRight, row.onRight) << row.width << " x " << row.height;
    EXPECT_EQ(frames.stage.height, row.stage) << row.width << " x " << row.height;
    EXPECT_EQ(frames.feed.height, row.feed) << row.width << " x " << row.height;
    EXPECT_EQ(frames.stage.y, 64);
    EXPECT_EQ(frames.statusBar.y, std::max(row.height - 28, 64.0));
    // Side by side, or the feed right under the stage and ending where the status bar starts.
    if (frames.feedOnRight) {
      EXPECT_EQ(frames.feed.x, frames.stage.width);
    } else if (row.height > 92) {
      EXPECT_EQ(frames.feed.y, bottomOf(frames.stage));
      EXPECT_EQ(bottomOf(frames.feed), frames.statusBar.y);
    }
  }
  EXPECT_EQ(flightPageFrames(1041, 600, std::nullopt, kDiagramMinimum).feed.width, 296);
  EXPECT_EQ(flightPageFrames(400, 600, true, kDiagramMinimum).feed.width, 190);
}

TEST(FlightPageLayout, NothingOverlapsInTheSmallestWindow)
{
  // Four AI clients; this Mac with a project, a build server with one and an offline Mac without any.
  std::vector<StarNode> nodes{card("c1", true, 0), card("c2", true, 0), card("c3", true, 0), card("c4", true, 0),
                              card("mac", false, 1), card("build", false, 1), card("mini", false, 0)};
  const QSizeF window = ShellGeometry::kMinimumContentSize;
  const double pageHeight = window.height() - ShellGeometry::kTitleStripHeight;
  // The sidebar collapsed, as it starts at this width, and expanded by hand.
  for (double sidebar : {ShellGeometry::kCollapsedSidebarWidth, ShellGeometry::kDefaultSidebarWidth}) {
    const double pageWidth = window.width() - sidebar;
    const FlightPageFrames frames = flightPageFrames(pageWidth, pageHeight, std::nullopt, kDiagramMinimum);
    ASSERT_FALSE(frames.feedOnRight);
    EXPECT_LE(bottomOf(frames.header), frames.stage.y);
    EXPECT_LE(bottomOf(frames.stage), frames.feed.y);
    EXPECT_LE(bottomOf(frames.feed), frames.statusBar.y);
    EXPECT_GE(frames.feed.height, 140);

    for (const std::vector<StarNode>& shown : {nodes, std::vector<StarNode>{}}) {
      FlightLayoutInputs in;
      in.width = frames.stage.width;
      in.height = frames.stage.height;
      const FlightLayout layout = positionedLayout(shown, in);
      const FlightHub::Geometry& g = layout.geometry;
      const double depth = shown.empty() ? FlightHub::emptyCaptionDepth : FlightHub::captionDepth;
      SCOPED_TRACE(testing::Message() << "page " << pageWidth << " x " << pageHeight << ", " << shown.size() << " cards");
      // The hub keeps its usual least size, and its captions end above the band, the columns' "还有 N 个" lines
      // and the feed.
      EXPECT_GE(g.radius, FlightHub::minimumRadius * (shown.empty() ? FlightHub::emptyScale : 1));
      EXPECT_GE(g.centerY - g.radius, FlightHub::bandTop);
      EXPECT_LE(g.centerY + g.radius + depth, g.bottom);
      EXPECT_LE(g.bottom, frames.stage.height);
      // Every card whole inside the band, so no column scrolls and none says that more lie below.
      for (const FlightHub::LaneLayout* lane : {&layout.left, &layout.right}) {
        EXPECT_EQ(lane->maximumScroll, 0);
        EXPECT_EQ(lane->hidden, 0);
      }
      for (const StarNode& node : layout.nodes) {
        EXPECT_GE(node.rect.y, FlightHub::bandTop) << node.id.toStdString();
        EXPECT_LE(bottomOf(node.rect), g.bottom) << node.id.toStdString();
        // Beside the hub, never under it.
        EXPECT_TRUE(node.rect.x + node.rect.width <= g.centerX - g.radius || node.rect.x >= g.centerX + g.radius)
            << node.id.toStdString();
      }
    }
  }
}

}  // namespace
