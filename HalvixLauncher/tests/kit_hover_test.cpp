// A hover look belongs to the pointer: every kit control that draws one drops it when its window (or the part of
// the window it lies in) hides, shows none when it comes back with the pointer elsewhere, and takes it again from
// the pointer, also when it comes back under a resting pointer. The pointer moves as the window system moves it, so
// Qt itself sends the enter and leave events.
#include <gtest/gtest.h>

#include <QTest>

#include <functional>

#include "KitTestSupport.h"
#include "kit/ActionButton.h"
#include "kit/FlightTextButton.h"
#include "kit/LinkButton.h"
#include "kit/PermissionRow.h"
#include "kit/PopoverWindow.h"
#include "kit/SidebarNavigationButton.h"

namespace {

struct HoverView {
    const char* name;
    std::function<HoverButton*()> make;
};

const HoverView kViews[] = {
    {"ActionButton", [] { return new ActionButton(QStringLiteral("重新检查"), ActionButton::Kind::secondary); }},
    {"LinkButton", [] { return new LinkButton(QStringLiteral("控制台")); }},
    {"FlightTextButton", [] { return new FlightTextButton(QStringLiteral("查看")); }},
    {"SidebarNavigationButton", [] { return new SidebarNavigationButton(QStringLiteral("设置"), QStringLiteral("gearshape")); }},
    {"PermissionRow", [] { return new PermissionRow(QStringLiteral("accessibility"), QStringLiteral("辅助功能"), QStringLiteral("说明")); }},
};

class KitHover : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }
    ReduceMotionScope motion{true};

    // Gives the hover a pass of the event loop to settle (a hidden window's leave comes with the next pass).
    static void settle()
    {
        QApplication::processEvents();
        QApplication::processEvents();
    }
};

TEST_F(KitHover, AControlInAPopoverDropsItsHoverWhenThePopoverHidesAndTakesItOnlyFromThePointer)
{
    QWidget window;
    window.setGeometry(100, 100, 600, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const HoverView& view : kViews) {
        SCOPED_TRACE(view.name);
        PopoverWindow popover(QSize(300, 120), &window);
        HoverButton* control = view.make();
        control->setFixedSize(200, 48);
        auto* content = new QWidget;
        control->setParent(content);
        control->move(20, 20);
        popover.setContent(content);
        popover.placeBelow(QRect(window.mapToGlobal(QPoint(400, 10)), QSize(80, 24)), QRect());
        popover.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popover));
        const QPoint onControl = control->mapToGlobal(control->rect().center());
        const QPoint elsewhere = window.mapToGlobal(QPoint(40, 300));

        movePointer(&popover, onControl);
        ASSERT_TRUE(control->hovering());
        // Closed by its own action: the pointer never left the control.
        popover.hide();
        settle();
        EXPECT_FALSE(control->hovering()) << "hidden";
        EXPECT_FALSE(control->underMouse());
        movePointer(&window, elsewhere);
        popover.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popover));
        settle();
        EXPECT_FALSE(control->hovering()) << "shown again with the pointer elsewhere";
        movePointer(&popover, onControl);
        EXPECT_TRUE(control->hovering()) << "the pointer came back to it";
        movePointer(&popover, onControl + QPoint(0, 60));
        EXPECT_FALSE(control->hovering());
        popover.hide();
        settle();
    }
}

TEST_F(KitHover, AControlOnAPageThatHidesDropsItsHoverUntilItIsBackUnderThePointer)
{
    QWidget window;
    window.setGeometry(100, 100, 600, 400);
    auto* page = new QWidget(&window);
    page->setGeometry(0, 0, 600, 400);
    auto* button = new ActionButton(QStringLiteral("打开"), ActionButton::Kind::secondary, {}, page);
    button->setGeometry(40, 40, 120, 34);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    movePointer(&window, button->mapToGlobal(button->rect().center()));
    ASSERT_TRUE(button->hovering());
    // Another page takes its place under the still pointer; the window stays.
    page->hide();
    settle();
    EXPECT_FALSE(button->hovering());
    // Back under the resting pointer: it is over the button again.
    page->show();
    settle();
    EXPECT_TRUE(button->hovering());
    // Hidden and shown again within one turn of the loop (a page laid out anew): the pointer never left it.
    page->hide();
    page->show();
    settle();
    EXPECT_TRUE(button->hovering());
}

} // namespace
