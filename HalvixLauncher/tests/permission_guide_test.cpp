// The permission drag guide: where it sits relative to System Settings, what a drop does, its two modes and its
// outline under reduced motion.
#include <gtest/gtest.h>
#include "support/QtPrinting.h"

#include "KitTestSupport.h"
#include "settings/PermissionGuides.h"
#include "settings/core/GuideGeometry.h"

namespace {

const GuideScreen kScreen{{0, 0, 1440, 900}, {0, 0, 1440, 875}};

}  // namespace

TEST(GuideGeometry, FindingTheSettingsWindow) {
  const int pid = 42;
  const struct {
    const char* name;
    std::vector<ListedWindow> windows;
    std::optional<GuideRect> expected;
  } cases[] = {
      {"349 wide is ignored", {{pid, 0, {100, 100, 349, 600}}}, std::nullopt},
      {"350 by 250 is used (flipped to bottom-left)", {{pid, 0, {100, 100, 350, 250}}}, GuideRect{100, 550, 350, 250}},
      {"other owners and layers are ignored",
       {{7, 0, {0, 0, 800, 600}}, {pid, 3, {0, 0, 800, 600}}},
       std::nullopt},
      {"the larger of two", {{pid, 0, {0, 0, 400, 300}}, {pid, 0, {500, 0, 600, 500}}}, GuideRect{500, 400, 600, 500}},
      {"equal area: the front-most", {{pid, 0, {10, 0, 500, 400}}, {pid, 0, {600, 0, 400, 500}}},
       GuideRect{10, 500, 500, 400}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(settingsWindowFrame(c.windows, pid, {kScreen}), c.expected);
  }
  EXPECT_EQ(settingsWindowFrame({{pid, 0, {0, 0, 800, 600}}}, pid, {}), std::nullopt) << "no screens";
}

TEST(GuideGeometry, PlacingThePanel) {
  const struct {
    const char* name;
    std::optional<GuideRect> settings;
    GuideOrigin expected;
  } cases[] = {
      {"8 points below, centred", GuideRect{400, 400, 600, 400}, {700 - 231, 400 - 112 - 8}},
      {"no window: 16 points up from the visible bottom", std::nullopt, {720 - 231, 16}},
      {"clamped 8 inside on the left and bottom", GuideRect{-100, 50, 300, 300}, {8, 8}},
      {"clamped on the right", GuideRect{1300, 300, 400, 400}, {1440 - 462 - 8, 300 - 112 - 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(placeBelowSettings(c.settings, {kScreen}, 0, 462, 112), std::optional<GuideOrigin>(c.expected));
  }
  // A panel wider than the screen: the upper bounds win.
  const GuideScreen narrow{{0, 0, 400, 300}, {0, 0, 400, 300}};
  EXPECT_EQ(placeBelowSettings(std::nullopt, {narrow}, 0, 462, 400), std::optional<GuideOrigin>(GuideOrigin{400 - 462 - 8, 300 - 400 - 8}));
  EXPECT_EQ(placeBelowSettings(std::nullopt, {}, std::nullopt, 462, 112), std::nullopt);
  // The screen sharing most of the window is taken.
  const GuideScreen second{{1440, 0, 1920, 1080}, {1440, 0, 1920, 1050}};
  EXPECT_EQ(placeBelowSettings(GuideRect{1500, 600, 800, 400}, {kScreen, second}, 0, 462, 112),
            std::optional<GuideOrigin>(GuideOrigin{1900 - 231, 600 - 120}));
}

class Guide : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ensureApplication(); }
};

TEST_F(Guide, DropInsideSettingsClosesOnceOutsideItPulsesAgain) {
  ReduceMotionScope moving{false};
  const GuideRect settings{200, 200, 800, 500};
  PermissionDragGuide guide("/tmp/Halvix.app", PermissionGuideMode::drag, "辅助功能", [settings] { return settings; });
  int accepted = 0;
  guide.onAcceptedDrop = [&] { ++accepted; };
  guide.show();
  EXPECT_EQ(guide.heading(), "拖入上方的权限列表");
  EXPECT_EQ(guide.message(), "将应用拖到“辅助功能”列表，再按系统提示确认。");
  EXPECT_TRUE(guide.dragView()->attentionAnimating());

  // Outside the window, and a refused drop inside it: the guide stays and pulses.
  guide.dragView()->setAttention(false);
  guide.dragView()->onDragEnd(true, 100, 100);
  EXPECT_TRUE(guide.isVisible());
  EXPECT_TRUE(guide.dragView()->attentionAnimating());
  guide.dragView()->onDragEnd(false, 500, 500);
  EXPECT_TRUE(guide.isVisible());
  EXPECT_EQ(accepted, 0);

  guide.dragView()->onDragEnd(true, 500, 500);
  EXPECT_FALSE(guide.isVisible());
  EXPECT_EQ(accepted, 1);
  EXPECT_EQ(guide.dragView()->attentionOpacity(), 0.0);
}

TEST_F(Guide, HintModeAndReducedMotion) {
  ReduceMotionScope still{true};
  PermissionDragGuide guide("/tmp/Halvix.app", PermissionGuideMode::hint, "展开 Halvix，开启文稿文件夹访问权限。",
                            [] { return std::optional<GuideRect>(); });
  guide.show();
  EXPECT_EQ(guide.heading(), "在系统设置中开启");
  EXPECT_FALSE(guide.dragView()->draggable());
  EXPECT_EQ(guide.dragView()->actionText(), "在列表中展开");
  EXPECT_EQ(guide.dragView()->accessibleName(), "在系统权限列表中展开 Halvix");
  EXPECT_EQ(guide.dragView()->attentionOpacity(), 0.85);
  EXPECT_FALSE(guide.dragView()->attentionAnimating());
  guide.closeGuide();
  guide.closeGuide();
  EXPECT_FALSE(guide.isVisible());
}
