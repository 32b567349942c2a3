// Buttons and switches: state colours, hover and press, disabled alphas, sizes, sidebar items.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

#include "KitTestSupport.h"
#include "kit/ActionButton.h"
#include "kit/CompactSwitch.h"
#include "kit/FlightTextButton.h"
#include "kit/KitLabel.h"
#include "kit/LinkButton.h"
#include "kit/SidebarNavigationButton.h"
#include "kit/SymbolView.h"
#include "kit/ViewAlpha.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/Palette.h"
#include "kit/core/SystemColors.h"

namespace {

using Kind = ActionButton::Kind;
using FlightTheme::withAlpha;

class KitButtons : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }
    FakeClock clock;
    ReduceMotionScope motion{false};

    // A shown window around the control, so transitions may animate.
    template <typename View>
    View* shown(View* view)
    {
        window.resize(400, 120);
        view->setParent(&window);
        view->move(20, 20);
        view->resize(view->sizeHint());
        window.show();
        return view;
    }
    QWidget window;
};

TEST_F(KitButtons, SurfaceColoursForEveryKindAndState)
{
    const DynColor white = SystemColors::white;
    const struct {
        Kind kind;
        bool hover, pressed;
        std::vector<DynColor> colours;
    } cases[] = {
        {Kind::primary, false, false, {withAlpha(SystemColors::black, 0)}},
        {Kind::primary, true, false, {withAlpha(SystemColors::black, 0)}},
        {Kind::primary, true, true, {withAlpha(SystemColors::black, 0.18)}},
        {Kind::secondary, false, false, {withAlpha(white, 0.06), Palette::groupEdge}},
        {Kind::secondary, true, false, {withAlpha(white, 0.11), Palette::signalLine}},
        {Kind::secondary, true, true, {withAlpha(white, 0.16), Palette::signalLine}},
        {Kind::secondary, false, true, {withAlpha(white, 0.16), Palette::groupEdge}},
        {Kind::ghost, false, false, {withAlpha(white, 0.06), Palette::groupEdge}},
        {Kind::ghost, true, true, {withAlpha(white, 0.16), Palette::signalLine}},
        {Kind::danger, false, false, {withAlpha(Palette::bad, 0.06), withAlpha(Palette::bad, 0.42)}},
        {Kind::danger, true, false, {withAlpha(Palette::bad, 0.11), withAlpha(Palette::bad, 0.75)}},
        {Kind::danger, true, true, {withAlpha(Palette::bad, 0.16), withAlpha(Palette::bad, 0.75)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(actionButtonSurface(c.kind, c.hover, c.pressed), c.colours)
            << "kind " << int(c.kind) << " hover " << c.hover << " pressed " << c.pressed;
    EXPECT_EQ(actionButtonTitleColour(Kind::primary), Palette::onSignal);
    EXPECT_EQ(actionButtonTitleColour(Kind::danger), Palette::bad);
    EXPECT_EQ(actionButtonTitleColour(Kind::ghost), SystemColors::label);
}

TEST_F(KitButtons, ASymbolMakesTheButton20PointsWider)
{
    ActionButton plain(QStringLiteral("重启后台"), Kind::primary);
    ActionButton withSymbol(QStringLiteral("重启后台"), Kind::primary, QStringLiteral("arrow.clockwise"));
    EXPECT_EQ(withSymbol.sizeHint().width(), plain.sizeHint().width() + 20);
    EXPECT_EQ(plain.sizeHint().height(), 34);
    const int before = plain.sizeHint().width();
    plain.setLabel(QStringLiteral("正在重启后台服务…"));
    EXPECT_GT(plain.sizeHint().width(), before);
    EXPECT_EQ(plain.accessibleName(), QStringLiteral("正在重启后台服务…"));
}

TEST_F(KitButtons, ADisabledButtonShowsItsAlphaAndIgnoresThePointer)
{
    auto* button = shown(new ActionButton(QStringLiteral("取消"), Kind::secondary));
    button->setEnabled(false);
    EXPECT_DOUBLE_EQ(viewAlpha(button), 0.48);
    sendEnter(button);
    EXPECT_FALSE(button->hovering());
    EXPECT_EQ(button->surfaceShown(), actionButtonSurface(Kind::secondary, false, false));
    button->setEnabled(true);
    EXPECT_DOUBLE_EQ(viewAlpha(button), 1);
}

TEST_F(KitButtons, DisablingAHoveredButtonFadesItsHoverWashOut)
{
    auto* button = shown(new ActionButton(QStringLiteral("取消"), Kind::secondary));
    sendEnter(button);
    ASSERT_TRUE(button->hovering());
    clock.advance(1);
    EXPECT_EQ(button->surfaceShown(), actionButtonSurface(Kind::secondary, true, false));
    button->setEnabled(false);
    EXPECT_FALSE(button->hovering());
    clock.advance(0.05);
    const double fill = button->surfaceShown()[0].dark.a;
    EXPECT_GT(fill, 0.06);
    EXPECT_LT(fill, 0.11);
    clock.advance(0.2);
    EXPECT_EQ(button->surfaceShown(), actionButtonSurface(Kind::secondary, false, false));
}

TEST_F(KitButtons, PressingAPrimaryButtonFadesADarkOverlayInAndReleasingFadesItOut)
{
    auto* button = shown(new ActionButton(QStringLiteral("重启"), Kind::primary));
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    const QPoint centre = button->rect().center();
    QTest::mousePress(button, Qt::LeftButton, {}, centre);
    ASSERT_TRUE(button->isHighlighted());
    auto overlay = [&] { return button->surfaceShown()[0].dark.a; };
    EXPECT_LT(overlay(), 0.01);
    clock.advance(0.075);
    EXPECT_GT(overlay(), 0.1);
    EXPECT_LT(overlay(), 0.18);
    clock.advance(0.1);
    EXPECT_DOUBLE_EQ(overlay(), 0.18);
    QTest::mouseRelease(button, Qt::LeftButton, {}, centre);
    EXPECT_EQ(clicked.count(), 1);
    clock.advance(0.075);
    EXPECT_GT(overlay(), 0);
    EXPECT_LT(overlay(), 0.1);
    clock.advance(0.1);
    EXPECT_DOUBLE_EQ(overlay(), 0);
}

TEST_F(KitButtons, LinkIsUnderlinedOnlyWhileHoveredAndEnabled)
{
    auto* link = shown(new LinkButton(QStringLiteral("打开系统设置")));
    EXPECT_FALSE(link->underlined());
    sendEnter(link);
    EXPECT_TRUE(link->underlined());
    EXPECT_EQ(linkButtonStyle(true).colour, Palette::signalBright);
    EXPECT_EQ(linkButtonStyle(false).colour, Palette::signalInk);
    link->setEnabled(false);
    EXPECT_FALSE(link->underlined()) << "disabling clears the hover";
    EXPECT_DOUBLE_EQ(viewAlpha(link), 0.42);
    sendLeave(link);
    sendEnter(link);
    EXPECT_FALSE(link->underlined());
}

TEST_F(KitButtons, TextButtonFollowsItsRowAndItsPress)
{
    auto* button = shown(new FlightTextButton(QStringLiteral("详情")));
    EXPECT_EQ(button->textStyle(), (TextStyle{Palette::foreground, false}));
    button->setRowHovering(true);
    EXPECT_EQ(button->textStyle(), (TextStyle{Palette::signalInk, true})) << "hovered row, pointer elsewhere";
    QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(button->textStyle().colour, Palette::muted);
    QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
    button->setEnabled(false);
    EXPECT_FALSE(button->rowHovering());
    EXPECT_EQ(button->textStyle(), (TextStyle{Palette::foreground, false}));
    EXPECT_DOUBLE_EQ(viewAlpha(button), 0.48);
    button->setRowHovering(true);
    EXPECT_FALSE(button->rowHovering()) << "a disabled button ignores its row";
}

TEST_F(KitButtons, TextButtonFadesOnlyWhileMotionIsAllowed)
{
    auto* button = shown(new FlightTextButton(QStringLiteral("详情")));
    sendEnter(button);
    EXPECT_TRUE(button->fading());
    sendLeave(button);
    EnvScope env("HALVIX_TOPOLOGY_REDUCE_MOTION", "1");
    sendEnter(button);
    EXPECT_FALSE(button->fading());
    EXPECT_TRUE(button->textStyle().underlined);
}

TEST_F(KitButtons, SidebarItemCallsSelectionChangedEveryTimeItBecomesCurrent)
{
    SidebarNavigationButton item(QStringLiteral("设置"), QStringLiteral("gearshape"));
    int calls = 0;
    item.selectionChanged = [&] { ++calls; };
    item.setCurrent(false);
    EXPECT_EQ(calls, 0);
    item.setCurrent(true);
    item.setCurrent(true);
    EXPECT_EQ(calls, 2);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&item);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("当前页面"));
    item.setCurrent(false);
    EXPECT_EQ(accessible->text(QAccessible::Value), QString());
    EXPECT_EQ(calls, 2);
}

TEST_F(KitButtons, SidebarShortcutShowsAloneWhileTheTooltipAddsTheTitle)
{
    SidebarNavigationButton item(QStringLiteral("设置"), QStringLiteral("gearshape"));
    EXPECT_EQ(item.toolTip(), QStringLiteral("设置"));
    item.setShortcut(QStringLiteral("Ctrl+,"));
    EXPECT_EQ(item.shortcutField()->text(), QStringLiteral("Ctrl+,"));
    EXPECT_EQ(item.toolTip(), QStringLiteral("设置  Ctrl+,"));
    EXPECT_EQ(item.sizeHint(), QSize(150, 32));
}

TEST_F(KitButtons, SidebarColoursFollowCurrentAndHover)
{
    auto* item = shown(new SidebarNavigationButton(QStringLiteral("设备"), QStringLiteral("desktopcomputer")));
    EXPECT_EQ(item->nameField()->textColor(), FlightTheme::text2);
    item->setEnabled(false);
    sendEnter(item);
    EXPECT_TRUE(item->hovering()) << "sidebar items track the pointer even when disabled";
    EXPECT_EQ(item->nameField()->textColor(), FlightTheme::text1);
    const struct {
        bool current, hover;
        DynColor name, icon;
        std::optional<DynColor> background;
    } cases[] = {
        {false, false, FlightTheme::text2, FlightTheme::text2, std::nullopt},
        {false, true, FlightTheme::text1, FlightTheme::text1, FlightTheme::bg2},
        {true, false, FlightTheme::text1, FlightTheme::accent, withAlpha(FlightTheme::accent, 0.11)},
        {true, true, FlightTheme::text1, FlightTheme::accent, withAlpha(FlightTheme::accent, 0.11)},
    };
    for (const auto& c : cases) {
        const SidebarItemColours colours = sidebarItemColours(c.current, c.hover);
        EXPECT_EQ(colours.name, c.name);
        EXPECT_EQ(colours.icon, c.icon);
        EXPECT_EQ(colours.background, c.background);
    }
}

TEST_F(KitButtons, CollapsingWithReducedMotionHidesLabelsAndMovesTheIconAtOnce)
{
    ReduceMotionScope reduce(true);
    auto* item = shown(new SidebarNavigationButton(QStringLiteral("设备"), QStringLiteral("desktopcomputer")));
    item->resize(220, 32);
    item->setCollapsed(true);
    EXPECT_EQ(item->iconLeading(), 12);
    EXPECT_EQ(viewAlpha(item->nameField()), 0);
    EXPECT_EQ(viewAlpha(item->shortcutField()), 0);
    EXPECT_EQ(item->iconView()->geometry().left(), 12);
    item->setCollapsed(false);
    EXPECT_EQ(item->iconLeading(), 10);
    EXPECT_EQ(viewAlpha(item->nameField()), 1);
    EXPECT_EQ(item->iconView()->geometry().left(), 10);
    EXPECT_EQ(item->nameField()->geometry().left(), 36) << "10 after the 16-point icon";
}

TEST_F(KitButtons, CollapsingWithMotionAnimatesToTheSameEnd)
{
    auto* item = shown(new SidebarNavigationButton(QStringLiteral("设备"), QStringLiteral("desktopcomputer")));
    item->setCollapsed(true);
    EXPECT_LT(item->iconLeading(), 12) << "not at once";
    QTRY_COMPARE_WITH_TIMEOUT(item->iconLeading(), 12.0, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(viewAlpha(item->nameField()), 0.0, 10000);
}

TEST_F(KitButtons, SwitchDrawsItsKnobAtTheEdgeOfItsState)
{
    AppearanceScope dark(Appearance::darkAqua);
    CompactSwitch control;
    EXPECT_EQ(control.sizeHint(), QSize(36, 20));
    control.resize(36, 20);
    for (bool on : {true, false}) {
        control.setChecked(on);
        const QImage image = renderView(&control);
        const QColor knobSide = image.pixelColor(on ? 36 - 10 : 10, 10);
        const QColor otherSide = image.pixelColor(on ? 10 : 36 - 10, 10);
        if (on) {
            EXPECT_EQ(knobSide, QColor(255, 255, 255)) << "the on knob is white, 18 points from the right";
            EXPECT_EQ(otherSide, QColor(0x01, 0xC5, 0xB2)) << "signal track";
        } else {
            EXPECT_GT(knobSide.lightness(), 150) << "foreground knob on the left";
            EXPECT_EQ(otherSide, QColor(0x1E, 0x26, 0x30)) << "neutral track";
        }
    }
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&control);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::CheckBox);
    control.setChecked(true);
    EXPECT_TRUE(accessible->state().checked);
}

} // namespace
