// Geometry rules of the kit's views, without pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "kit/core/KitGeometry.h"

namespace {

TEST(KitGeometry, HairlinesAreOneDevicePixelAtTheTop)
{
    const struct {
        double x0, x1, dpr;
        std::optional<KitRect> expected;
    } cases[] = {
        {0, 200, 1, KitRect{0, 0, 200, 1}},
        {0, 200, 2, KitRect{0, 0, 200, 0.5}},
        {60, 484, 2, KitRect{60, 0, 424, 0.5}},
        {0.3, 10.6, 1, KitRect{0, 0, 11, 1}},      // rounded to whole device pixels
        {0.3, 10.6, 2, KitRect{0.5, 0, 10, 0.5}},
        {10, 10.2, 1, std::nullopt},               // nothing left after rounding
        {60, 40, 1, std::nullopt},                 // inset beyond the end
    };
    for (const auto& c : cases)
        EXPECT_EQ(hairlineRect(c.x0, c.x1, 0, c.dpr), c.expected) << c.x0 << "..." << c.x1 << " @" << c.dpr;
}

TEST(KitGeometry, RowSeparatorRunsFromItsInsetTo16PointsBeforeTheEnd)
{
    const Span span = rowSeparatorSpan(60, 500);
    EXPECT_EQ(span.x0, 60);
    EXPECT_EQ(span.x1, 484);
}

TEST(KitGeometry, ReadinessMeterLightsSegmentsBelowItsValueThreePointsApart)
{
    const auto segments = readinessMeterSegments(200, 5, 5, 3);
    ASSERT_EQ(segments.size(), 5u);
    const double width = (200 - 12) / 5.0;
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(segments[i].rect.x, i * (width + 3), 1e-9);
        EXPECT_NEAR(segments[i].rect.width, width, 1e-9);
        EXPECT_EQ(segments[i].rect.height, 5);
        EXPECT_EQ(segments[i].fill, i < 3 ? SegmentFill::signal : SegmentFill::neutral) << i;
    }
    EXPECT_TRUE(readinessMeterSegments(200, 5, 0, 3).empty());
}

TEST(KitGeometry, CountdownBarCountsSegmentsAndTurnsRedAtTheEnd)
{
    const struct {
        double width, fraction;
        size_t segments;
        int lit;
        SegmentFill litFill;
    } cases[] = {
        {100, 1.0, 17, 17, SegmentFill::signal},
        {100, 0.5, 17, 9, SegmentFill::signal},
        {100, 0.11, 17, 2, SegmentFill::signal},
        {100, 0.1, 17, 2, SegmentFill::bad},
        {100, 0.01, 17, 1, SegmentFill::bad},
        {100, 0, 17, 0, SegmentFill::bad},
        {148, 7 / 25.0, 25, 7, SegmentFill::signal}, // a product that must not round up
        {2, 1.0, 1, 1, SegmentFill::signal},         // at least one segment
        {100, 1.5, 17, 17, SegmentFill::signal},
        {100, -0.2, 17, 0, SegmentFill::bad},
    };
    for (const auto& c : cases) {
        const auto segments = countdownBarSegments(c.width, 6, c.fraction);
        ASSERT_EQ(segments.size(), c.segments) << c.width;
        const int lit = int(std::count_if(segments.begin(), segments.end(),
                                          [](const Segment& s) { return s.fill != SegmentFill::neutral; }));
        EXPECT_EQ(lit, c.lit) << "width " << c.width << " fraction " << c.fraction;
        for (int i = 0; i < lit; ++i)
            EXPECT_EQ(segments[i].fill, c.litFill) << "fraction " << c.fraction;
        const double gapWidth = (c.width - 2.0 * (c.segments - 1)) / c.segments;
        EXPECT_NEAR(segments.back().rect.x + segments.back().rect.width, c.width, 1e-9);
        EXPECT_NEAR(segments.front().rect.width, gapWidth, 1e-9);
    }
}

TEST(KitGeometry, BadgeMarkPrecedenceAndTextStart)
{
    const struct {
        bool filled, dot;
        BadgeLayout::Mark mark;
        double textX;
    } cases[] = {
        {false, false, BadgeLayout::Mark::none, 9},
        {false, true, BadgeLayout::Mark::dot, 21},
        {true, false, BadgeLayout::Mark::check, 21},
        {true, true, BadgeLayout::Mark::check, 21},
    };
    for (const auto& c : cases) {
        const BadgeLayout layout = badgeLayout(100, 26, c.filled, c.dot, 16);
        EXPECT_EQ(layout.mark, c.mark);
        EXPECT_EQ(layout.text.x, c.textX);
        EXPECT_EQ(layout.text.width, 100 - c.textX - 9);
        EXPECT_EQ(layout.text.y, 13 - 8);
    }
    // Drawn top-down: the check dips below the middle, then rises above it.
    const BadgeLayout check = badgeLayout(80, 26, true, false, 16);
    ASSERT_EQ(check.check.size(), 3u);
    EXPECT_EQ(check.check[0], (KitPoint{9.5, 13}));
    EXPECT_EQ(check.check[1], (KitPoint{12.5, 16}));
    EXPECT_EQ(check.check[2], (KitPoint{17, 9.5}));
    EXPECT_EQ(badgeLayout(80, 26, false, true, 16).dot, (KitRect{9, 9.5, 7, 7}));
    EXPECT_EQ(badgeLayout(20, 26, false, false, 16).text.width, 2);
    EXPECT_EQ(badgeLayout(10, 26, true, false, 16).text.width, 0);

    EXPECT_EQ(badgeIntrinsicWidth(40.2, false, false), 61);
    EXPECT_EQ(badgeIntrinsicWidth(40.2, true, false), 73);
    EXPECT_EQ(badgeIntrinsicWidth(40.2, false, true), 73);
}

TEST(KitGeometry, ButtonWidthAndSwitchKnob)
{
    EXPECT_EQ(actionButtonIntrinsicWidth(52.3, false), 85);
    EXPECT_EQ(actionButtonIntrinsicWidth(52.3, true), 105);
    EXPECT_EQ(compactSwitchKnob(36, 20, true), (KitRect{18, 2, 16, 16}));
    EXPECT_EQ(compactSwitchKnob(36, 20, false), (KitRect{2, 2, 16, 16}));
}

TEST(KitGeometry, BackdropDotsFadeWithDistanceFromTheGlow)
{
    const double w = 460, h = 200;
    const KitPoint centre = techBackdropGlowCentre(w, h);
    EXPECT_EQ(centre.x, 92);
    EXPECT_EQ(centre.y, -10);
    EXPECT_EQ(techBackdropGlowCentre(2000, 100).x, 180);
    const double radius = techBackdropGlowRadius(w, h);
    EXPECT_EQ(radius, 345);

    const auto dots = techBackdropDots(w, h);
    ASSERT_FALSE(dots.empty());
    for (const BackdropDot& dot : dots) {
        // Grid points lie 8 + 16·i from the left and the bottom edge.
        const double x = dot.rect.x, fromBottom = h - (dot.rect.y + 1);
        EXPECT_EQ(std::fmod(x - 8, 16), 0);
        EXPECT_EQ(std::fmod(fromBottom - 8, 16), 0);
        const double strength = 1 - std::hypot(x - centre.x, (h - fromBottom) - centre.y) / radius;
        EXPECT_GT(strength, 0.05);
        EXPECT_NEAR(dot.alpha, 0.045 * strength, 1e-12);
    }
    // The dot nearest the glow is the brightest.
    const auto brightest = std::max_element(dots.begin(), dots.end(),
                                            [](const BackdropDot& a, const BackdropDot& b) { return a.alpha < b.alpha; });
    EXPECT_EQ(brightest->rect.x, 88);
    EXPECT_EQ(brightest->rect.y, 15) << "top row, 184 points above the bottom";
}

} // namespace
