// Where a window's keyboard goes when its control cannot keep it, over a small window whose Tab goes through a
// KeyboardKeeper: a disabled control keeps the keyboard (keys do nothing, Tab goes on from its place, enabled again
// it has it back), also when a sheet or a menu ended meanwhile; a hidden control hands it to the next stop, else the
// one before, and so does one deleted later with its row; one deleted at once leaves it with the page; never on
// nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>

#include "KitTestSupport.h"
#include "kit/KeyboardKeeper.h"
#include "kit/SheetHost.h"

namespace {

// A window with a strip of one button over a page of a row of three (b1, b2 and b3 in a row container) and a
// fourth button below; Tab goes through the keeper, as in the launcher's main window.
class KeptWindow : public QWidget {
public:
    KeptWindow()
    {
        resize(500, 300);
        strip = new QWidget(this);
        strip->setGeometry(0, 0, 500, 40);
        top = button("top", strip, {10, 5, 80, 30});
        page = new QWidget(this);
        page->setGeometry(0, 40, 500, 260);
        page->setObjectName("page");
        page->setFocusPolicy(Qt::NoFocus);
        row = new QWidget(page);
        row->setGeometry(0, 10, 500, 40);
        b1 = button("b1", row, {10, 5, 80, 30});
        b2 = button("b2", row, {110, 5, 80, 30});
        b3 = button("b3", row, {210, 5, 80, 30});
        b4 = button("b4", page, {10, 80, 80, 30});
        keeper = new KeyboardKeeper(
            this, [this] { return QList<QWidget*>{strip, page}; },
            [this]() -> QWidget* { return SheetHost::attachedSheet(this) ? SheetHost::attachedSheet(this) : page.data(); });
        show();
        QApplication::setActiveWindow(this);
    }

    QPushButton* button(const QString& name, QWidget* parent, const QRect& frame)
    {
        auto* made = new QPushButton(name, parent);
        made->setObjectName(name);
        made->setFocusPolicy(Qt::StrongFocus);
        made->setGeometry(frame);
        connect(made, &QPushButton::clicked, this, [this, name] { pressed << name; });
        return made;
    }

    QWidget* focus() const { return QApplication::focusWidget(); }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QTest::keyClick(focus() ? focus() : const_cast<KeptWindow*>(this), Qt::Key(key), modifiers);
    }

    KeyboardKeeper* keeper;
    QPointer<QWidget> strip, page, row;
    QPointer<QPushButton> top, b1, b2, b3, b4;
    QStringList pressed;

protected:
    bool focusNextPrevChild(bool next) override { return keeper->focusNextPrevChild(next); }
};

struct WithApplication {
    WithApplication() { ensureApplication(); }
};

class KeyboardKeeperTest : public ::testing::Test, WithApplication {
protected:
    std::unique_ptr<KeptWindow> window = std::make_unique<KeptWindow>();
};

std::string nameOf(const QWidget* view) { return view ? view->objectName().toStdString() : "nothing"; }

TEST_F(KeyboardKeeperTest, ADisabledControlKeepsTheKeyboardAndHasItBackOnceEnabled)
{
    struct Case {
        const char* name;
        // What happens while b2 is disabled with the keyboard, and where the keyboard is then.
        std::function<void(KeptWindow&)> meanwhile;
        const char* then;
    };
    const Case cases[] = {
        {"nothing", [](KeptWindow&) {}, "b2"},
        {"Space does nothing", [](KeptWindow& w) { w.press(Qt::Key_Space); }, "b2"},
        {"Tab goes on from its place", [](KeptWindow& w) { w.press(Qt::Key_Tab); }, "b3"},
        {"Shift+Tab goes back from its place", [](KeptWindow& w) { w.press(Qt::Key_Backtab, Qt::ShiftModifier); }, "b1"},
        {"a click elsewhere takes it", [](KeptWindow& w) { w.b4->setFocus(Qt::MouseFocusReason); }, "b4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window = std::make_unique<KeptWindow>();
        KeptWindow& w = *window;
        w.b2->setFocus(Qt::TabFocusReason);
        w.b2->setEnabled(false);
        EXPECT_EQ(w.focus(), w.page) << "the row's region holds it";
        EXPECT_EQ(w.keeper->holder(), w.b2);
        c.meanwhile(w);
        w.b2->setEnabled(true);
        EXPECT_EQ(nameOf(w.focus()), c.then);
        EXPECT_TRUE(w.pressed.isEmpty()) << w.pressed.join(' ').toStdString();
    }
}

TEST_F(KeyboardKeeperTest, AControlDisabledWithItsContainerKeepsTheKeyboardToo)
{
    KeptWindow& w = *window;
    w.b2->setFocus(Qt::TabFocusReason);
    w.row->setEnabled(false);
    // Qt clears the focus for a control disabled with its container; the keeper takes it up after the change.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.focus() != nullptr; }, 30000));
    EXPECT_EQ(w.focus(), w.page);
    EXPECT_EQ(w.keeper->holder(), w.b2);
    w.row->setEnabled(true);
    EXPECT_EQ(nameOf(w.focus()), "b2");
}

TEST_F(KeyboardKeeperTest, AHiddenControlHandsTheKeyboardToTheNextStopElseTheOneBefore)
{
    struct Case {
        const char* focused;
        // What hides: the control itself or its row.
        bool row;
        const char* then;
    };
    for (const Case& c : {Case{"b2", false, "b3"}, Case{"b3", false, "b4"}, Case{"b4", false, "b3"}, Case{"b1", true, "b4"},
                          Case{"top", false, "page"}}) {
        SCOPED_TRACE(c.focused);
        window = std::make_unique<KeptWindow>();
        KeptWindow& w = *window;
        auto* focused = w.findChild<QWidget*>(c.focused);
        focused->setFocus(Qt::TabFocusReason);
        (c.row ? w.row.data() : focused)->hide();
        // The strip's only control has no other stop in its region: the page takes the keyboard.
        EXPECT_EQ(nameOf(w.focus()), c.then);
    }
}

TEST_F(KeyboardKeeperTest, AControlThatGoesByDeleteLaterHandsTheKeyboardOnOneDeletedAtOnceLeavesItWithThePage)
{
    // Going with its row (deleteLater), b2 hands the keyboard past the row's controls to b4.
    for (const bool withRow : {false, true}) {
        SCOPED_TRACE(withRow ? "with its row" : "alone");
        window = std::make_unique<KeptWindow>();
        KeptWindow& w = *window;
        w.b2->setFocus(Qt::TabFocusReason);
        (withRow ? w.row.data() : w.b2.data())->deleteLater();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.b2; }, 30000));
        EXPECT_EQ(nameOf(w.focus()), withRow ? "b4" : "b3");
    }
    KeptWindow& w = *window;
    w.b4->setFocus(Qt::TabFocusReason);
    delete w.b4;
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.focus() != nullptr; }, 30000));
    EXPECT_EQ(w.focus(), w.page);
    w.press(Qt::Key_Tab);
    EXPECT_EQ(nameOf(w.focus()), "top") << "the page's controls are all gone: round to the strip";
}

TEST_F(KeyboardKeeperTest, AFlowThatEndsGivesTheKeyboardBackToItsOpenerAlsoWhenDisabledMeanwhile)
{
    struct Case {
        const char* name;
        // Opens the flow from b2 and returns how to end it.
        std::function<std::function<void()>(KeptWindow&)> open;
    };
    const Case flows[] = {
        {"a sheet",
         [](KeptWindow& w) -> std::function<void()> {
             auto* sheet = new QWidget;
             sheet->resize(200, 100);
             auto* cancel = new QPushButton(QStringLiteral("取消"), sheet);
             cancel->setFocusPolicy(Qt::StrongFocus);
             SheetHost::of(&w)->beginSheet(sheet, [](int) {});
             cancel->setFocus(Qt::TabFocusReason);
             return [sheet] { SheetHost::endSheet(sheet, 0); };
         }},
        {"a menu",
         [](KeptWindow& w) -> std::function<void()> {
             auto* menu = new QMenu(&w);
             menu->setAttribute(Qt::WA_DeleteOnClose);
             menu->addAction(QStringLiteral("one"));
             menu->popup(w.b2->mapToGlobal(QPoint(0, 30)));
             QPointer<QMenu> shown(menu);
             return [shown] {
                 if (shown)
                     QTest::keyClick(shown, Qt::Key_Escape);
             };
         }},
    };
    for (const Case& flow : flows) {
        for (const bool disabledMeanwhile : {false, true}) {
            SCOPED_TRACE(std::string(flow.name) + (disabledMeanwhile ? ", its opener disabled meanwhile" : ""));
            window = std::make_unique<KeptWindow>();
            KeptWindow& w = *window;
            w.b2->setFocus(Qt::TabFocusReason);
            const std::function<void()> end = flow.open(w);
            if (disabledMeanwhile)
                w.b2->setEnabled(false);
            end();
            QApplication::setActiveWindow(&w);
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == nullptr && !SheetHost::attachedSheet(&w); }, 30000));
            if (disabledMeanwhile) {
                EXPECT_EQ(w.keeper->holder(), w.b2);
                EXPECT_NE(nameOf(w.focus()), "b1");
                EXPECT_NE(nameOf(w.focus()), "b3");
                w.b2->setEnabled(true);
            }
            EXPECT_EQ(nameOf(w.focus()), "b2");
        }
    }
}

} // namespace
