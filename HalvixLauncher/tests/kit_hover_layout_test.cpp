// A hover look and a tool tip follow the pointer also when the layout moves views under it. One turn of the event
// loop after a layout moved a view away from a resting pointer, the view has had one leave (Qt no longer counts it
// under the pointer, the kit's button drops its hover) and its tip is gone; the view the layout moved under the
// pointer has had one enter and hovers. Layout changes that leave the pointer's view where it was, in a window the
// pointer is not over, or while a button is held tell the application nothing and leave a shown tip alone. The
// pointer moves as the window system moves it, so Qt itself sends the enter and leave events it implies.
#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QTest>
#include <QToolTip>

#include <functional>
#include <map>
#include <string>

#include "KitTestSupport.h"
#include "kit/ActionButton.h"

namespace {

// The enters, leaves and pointer moves an object is sent.
class Crossings : public QObject {
public:
    int enters = 0;
    int leaves = 0;
    int moves = 0;

    void reset() { enters = leaves = moves = 0; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        enters += event->type() == QEvent::Enter;
        leaves += event->type() == QEvent::Leave;
        moves += event->type() == QEvent::MouseMove;
        return false;
    }
};

// A window with a column of three buttons 200 x 40, flush left and one under the other, under a strip whose height stands for the lines of
// text above them (40 at first) and a banner not yet shown:
//   strip 0-40, above 40-80, middle 80-120, below 120-160, then empty column.
struct Column {
    Column()
    {
        window.setGeometry(100, 100, 400, 300);
        layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        banner = new QWidget;
        banner->setFixedSize(200, 40);
        banner->hide();
        layout->addWidget(banner, 0, Qt::AlignLeft);
        strip = new QWidget;
        strip->setFixedSize(200, 40);
        layout->addWidget(strip, 0, Qt::AlignLeft);
        for (const char* name : {"above", "middle", "below"}) {
            auto* button = new ActionButton(QString::fromLatin1(name), ActionButton::Kind::secondary);
            button->setFixedSize(200, 40);
            button->setToolTip(QStringLiteral("%1 的说明").arg(QString::fromLatin1(name)));
            layout->addWidget(button, 0, Qt::AlignLeft);
            buttons[name] = button;
            button->installEventFilter(&crossings[name]);
        }
        layout->addStretch(1);
        window.show();
    }

    ActionButton* button(const std::string& name) { return buttons.at(name); }
    // A point of the window in global coordinates.
    QPoint at(QPoint local) const { return window.mapToGlobal(local); }

    QWidget window;
    QVBoxLayout* layout;
    QWidget* banner;
    QWidget* strip;
    std::map<std::string, ActionButton*> buttons;
    std::map<std::string, Crossings> crossings;
};

const QPoint kOnMiddle(100, 100);
const QPoint kBelowTheButtons(100, 180);
const QPoint kOutsideTheWindow(-40, -40);

struct LayoutMove {
    const char* what;
    QPoint pointer;  // where the pointer rests, in the window
    std::function<void(Column&)> change;
    const char* leaves;  // the button the layout moves away from the pointer, if any
    const char* enters;  // the button it moves under the pointer, if any
};

// A row put in at the top as a feed puts a new one, shown at once.
void insertRowOnTop(Column& column)
{
    auto* row = new ActionButton(QStringLiteral("new"), ActionButton::Kind::secondary);
    row->setFixedSize(200, 40);
    column.layout->insertWidget(0, row, 0, Qt::AlignLeft);
    row->show();
}

const LayoutMove kMoves[] = {
    {"a line above grows", kOnMiddle, [](Column& c) { c.strip->setFixedHeight(80); }, "middle", "above"},
    {"the lines above go", kOnMiddle, [](Column& c) { c.strip->setFixedHeight(0); }, "middle", "below"},
    {"a banner shows above", kOnMiddle, [](Column& c) { c.banner->show(); }, "middle", "above"},
    {"a row comes in on top", kOnMiddle, insertRowOnTop, "middle", "above"},
    {"the button above hides", kOnMiddle, [](Column& c) { c.button("above")->hide(); }, "middle", "below"},
    {"the button under the pointer narrows", kOnMiddle, [](Column& c) { c.button("middle")->setFixedWidth(60); },
     "middle", nullptr},
    {"a button is pushed under a pointer resting on the bare column", kBelowTheButtons,
     [](Column& c) { c.strip->setFixedHeight(80); }, nullptr, "below"},
};

class KitHoverLayout : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }
    ReduceMotionScope motion{true};

    // Shows the column's window with the pointer resting at `local`, and the tip of the button under it, if any.
    static void rest(Column& column, QPoint local)
    {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&column.window));
        movePointer(&column.window, column.at(local));
        QWidget* under = column.window.childAt(local);
        if (under && under != column.strip) {
            ASSERT_TRUE(static_cast<ActionButton*>(under)->hovering());
            QHelpEvent help(QEvent::ToolTip, under->mapFromGlobal(column.at(local)), column.at(local));
            QApplication::sendEvent(under, &help);
            ASSERT_TRUE(QToolTip::isVisible());
        }
        for (auto& [name, count] : column.crossings)
            count.reset();
    }

    // The layout places the changed views now, as it would at its next turn; then the loop takes one turn.
    static void layOutAndTurnOnce(Column& column)
    {
        column.layout->activate();
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        QToolTip::hideText();
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
    }
};

TEST_F(KitHoverLayout, AViewTheLayoutMovesAwayFromTheRestingPointerLosesItsHoverAndTheOneMovedUnderItGainsIt)
{
    for (const LayoutMove& move : kMoves) {
        SCOPED_TRACE(move.what);
        Column column;
        rest(column, move.pointer);
        const bool tipShown = QToolTip::isVisible();

        move.change(column);
        layOutAndTurnOnce(column);

        for (const auto& [name, button] : column.buttons) {
            SCOPED_TRACE(name);
            const bool left = move.leaves && name == move.leaves;
            const bool entered = move.enters && name == move.enters;
            EXPECT_EQ(button->hovering(), entered);
            EXPECT_EQ(button->underMouse(), entered);
            EXPECT_EQ(column.crossings[name].leaves, left ? 1 : 0);
            // A tip window hiding has the window under the pointer entered again, here as Qt hides its own.
            if (entered)
                EXPECT_GE(column.crossings[name].enters, 1);
            else
                EXPECT_EQ(column.crossings[name].enters, 0);
        }
        // Qt would hide the tip of the view left a moment later; it goes at once.
        if (tipShown) {
            EXPECT_FALSE(QToolTip::isVisible()) << "the tip of the view the pointer left still shows";
        }
        // The pointer moving off and back again finds the same, as the layout left it.
        if (move.enters) {
            movePointer(&column.window, column.at(QPoint(350, 280)));
            movePointer(&column.window, column.at(move.pointer));
            EXPECT_TRUE(column.button(move.enters)->hovering());
        }
        QToolTip::hideText();
    }
}

struct QuietChange {
    const char* what;
    QPoint pointer;
    std::function<void(Column&)> change;
    bool buttonHeld;
};

const QuietChange kQuietChanges[] = {
    {"the button below grows", kOnMiddle, [](Column& c) { c.button("below")->setFixedHeight(80); }, false},
    {"a row comes in at the end", kOnMiddle,
     [](Column& c) {
         auto* row = new ActionButton(QStringLiteral("new"), ActionButton::Kind::secondary);
         row->setFixedSize(200, 40);
         c.layout->insertWidget(c.layout->count() - 1, row, 0, Qt::AlignLeft);
         row->show();
     },
     false},
    {"a line above grows, the pointer outside the window", kOutsideTheWindow,
     [](Column& c) { c.strip->setFixedHeight(80); }, false},
    {"a line above grows while a button is held", kOnMiddle, [](Column& c) { c.strip->setFixedHeight(80); }, true},
};

TEST_F(KitHoverLayout, ALayoutChangeThatLeavesThePointersViewWhereItWasTellsNothing)
{
    for (const QuietChange& quiet : kQuietChanges) {
        SCOPED_TRACE(quiet.what);
        Column column;
        rest(column, quiet.pointer);
        Crossings window;
        column.window.windowHandle()->installEventFilter(&window);
        // A press hides the tip, and a held button keeps the pointer with the button it pressed.
        if (quiet.buttonHeld) {
            QTest::mousePress(column.window.windowHandle(), Qt::LeftButton, {}, quiet.pointer);
            for (auto& [name, count] : column.crossings)
                count.reset();
        }
        const bool tipShown = QToolTip::isVisible();
        const int movesBefore = window.moves;

        quiet.change(column);
        layOutAndTurnOnce(column);

        EXPECT_EQ(window.moves, movesBefore) << "a pointer move was told";
        for (const auto& [name, count] : column.crossings) {
            EXPECT_EQ(count.enters, 0) << name;
            EXPECT_EQ(count.leaves, 0) << name;
        }
        if (tipShown) {
            EXPECT_TRUE(QToolTip::isVisible()) << "the tip of the view under the pointer went";
        }
        if (quiet.buttonHeld)
            QTest::mouseRelease(column.window.windowHandle(), Qt::LeftButton, {}, quiet.pointer);
        QToolTip::hideText();
    }
}

} // namespace
