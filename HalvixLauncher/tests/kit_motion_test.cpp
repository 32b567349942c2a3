// Timing curves, the motion switch and the hover/press colour transition, driven by a stepped clock.
#include <gtest/gtest.h>

#include "KitTestSupport.h"
#include "kit/core/DesignTokens.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/InteractionColorTransition.h"
#include "kit/core/Palette.h"
#include "kit/core/SystemColors.h"

namespace {

// Independent solution of x(s) = p by many halvings, for comparison.
double preciseEase(const CubicBezier& curve, double p)
{
    double low = 0, high = 1;
    for (int i = 0; i < 60; ++i) {
        const double mid = (low + high) / 2;
        (curve.x(mid) < p ? low : high) = mid;
    }
    return curve.y((low + high) / 2);
}

TEST(KitMotion, EasingCurvesFollowTheirControlPoints)
{
    for (const CubicBezier& curve : {DesignTokens::easeOut, FlightTheme::easing}) {
        for (double p : {0.1, 0.25, 0.5, 0.75, 0.9})
            EXPECT_NEAR(curve.ease(p), preciseEase(curve, p), 1e-3) << "p=" << p;
        EXPECT_NEAR(curve.ease(1), 1, 1e-3);
        EXPECT_NEAR(curve.ease(0), 0, 1e-3);
    }
    // Ease-out: most of the change happens early.
    EXPECT_GT(DesignTokens::easeOut.ease(0.5), 0.85);
}

TEST(KitMotion, FlightMotionFollowsSystemSettingThenEnvironment)
{
    const struct {
        bool reduce;
        std::optional<std::string> env;
        bool allowed;
    } cases[] = {
        {false, std::nullopt, true}, {false, "1", false},  {false, "true", true}, {false, "0", true},
        {false, "", true},          {true, std::nullopt, false}, {true, "0", false},
    };
    for (const auto& c : cases) {
        ReduceMotionScope reduce(c.reduce);
        EnvScope env("HALVIX_TOPOLOGY_REDUCE_MOTION", c.env);
        EXPECT_EQ(flightMotionAllowed(), c.allowed) << "reduce=" << c.reduce << " env=" << c.env.value_or("<unset>");
    }
}

class FakeView : public TransitionView {
public:
    bool isInWindow() const override { return inWindow; }
    void setNeedsDisplay() override { ++redisplays; }
    bool inWindow = true;
    int redisplays = 0;
};

class KitTransition : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }
    FakeClock clock;
    ReduceMotionScope motion{false};
    FakeView view;
    InteractionColorTransition transition{&view};
    const std::vector<DynColor> idle{FlightTheme::withAlpha(SystemColors::black, 0)};
    const std::vector<DynColor> pressed{FlightTheme::withAlpha(SystemColors::black, 0.18)};
    double alphaNow() { return transition.current(idle)[0].dark.a; }
};

TEST_F(KitTransition, FirstSetShowsItsColoursAtOnce)
{
    EXPECT_EQ(transition.current(pressed), pressed) << "nothing set: the fallback";
    transition.set(pressed, true);
    EXPECT_EQ(transition.current(idle), pressed);
    EXPECT_GE(view.redisplays, 1);
}

TEST_F(KitTransition, PressFadesInAlongTheEaseOutCurveOverAFifteenthOfASecond)
{
    transition.set(idle, false);
    transition.set(pressed, true);
    EXPECT_TRUE(transition.running());
    EXPECT_TRUE(transition.ticking());
    // The curve is solved by 14 halvings, so its start is a hair above zero.
    EXPECT_NEAR(alphaNow(), 0, 1e-4);
    clock.advance(0.075);
    const double expected = 0.18 * DesignTokens::easeOut.ease(0.5);
    EXPECT_NEAR(alphaNow(), expected, 1e-9);
    transition.tick();
    EXPECT_TRUE(transition.ticking()) << "still within 0.15 s";
    clock.advance(0.076);
    transition.tick();
    EXPECT_FALSE(transition.ticking());
    EXPECT_FALSE(transition.running());
    EXPECT_NEAR(alphaNow(), 0.18, 1e-12);

    // Releasing fades back out from where it is.
    transition.set(idle, true);
    clock.advance(0.03);
    EXPECT_GT(alphaNow(), 0);
    EXPECT_LT(alphaNow(), 0.18);
}

TEST_F(KitTransition, ARetargetStartsFromTheColoursShownNow)
{
    transition.set(idle, false);
    transition.set(pressed, true);
    clock.advance(0.05);
    const double midway = alphaNow();
    transition.set(idle, true);
    EXPECT_NEAR(alphaNow(), midway, 1e-4);
}

TEST_F(KitTransition, SwitchesAtOnceWhenItCannotAnimate)
{
    const struct {
        const char* why;
        bool animated, reduce, inWindow;
        std::vector<DynColor> next;
    } cases[] = {
        {"not animated", false, false, true, pressed},
        {"reduce motion", true, true, true, pressed},
        {"not in a window", true, false, false, pressed},
        {"different count", true, false, true, {Palette::signalWash, Palette::signalLine}},
    };
    for (const auto& c : cases) {
        InteractionColorTransition fresh(&view);
        fresh.set(idle, false);
        ReduceMotionScope reduce(c.reduce);
        view.inWindow = c.inWindow;
        fresh.set(c.next, c.animated);
        EXPECT_FALSE(fresh.running()) << c.why;
        EXPECT_FALSE(fresh.ticking()) << c.why;
        EXPECT_EQ(fresh.current(idle), c.next) << c.why;
    }
}

TEST_F(KitTransition, ReduceMotionSwitchedOnStopsARunningTransitionAtTheNextTick)
{
    transition.set(idle, false);
    transition.set(pressed, true);
    clock.advance(0.02);
    ReduceMotionScope reduce(true);
    EXPECT_EQ(transition.current(idle), pressed) << "reduce motion shows the target";
    transition.tick();
    EXPECT_FALSE(transition.ticking());
    EXPECT_FALSE(transition.running());
}

TEST_F(KitTransition, TheEnvironmentSwitchDoesNotStopColourTransitions)
{
    EnvScope env("HALVIX_TOPOLOGY_REDUCE_MOTION", "1");
    ASSERT_FALSE(flightMotionAllowed());
    transition.set(idle, false);
    transition.set(pressed, true);
    EXPECT_TRUE(transition.running());
    clock.advance(0.075);
    EXPECT_GT(alphaNow(), 0);
    EXPECT_LT(alphaNow(), 0.18);
}

} // namespace
