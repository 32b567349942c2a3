// Tab's reading order over a small window: a scroll area's controls come one after another where the area stands,
// in the order its content lays them out, however far it is scrolled; Tab and Shift+Tab go through the same stops.
#include <gtest/gtest.h>

#include <algorithm>

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "KitTestSupport.h"
#include "kit/ReadingOrder.h"

namespace {

QPushButton* button(const QString& name, QWidget* parent, const QRect& frame)
{
    auto* made = new QPushButton(name, parent);
    made->setObjectName(name);
    made->setFocusPolicy(Qt::StrongFocus);
    made->setGeometry(frame);
    return made;
}

QStringList names(const QList<QWidget*>& views)
{
    QStringList result;
    for (const QWidget* view : views)
        result << view->objectName();
    return result;
}

// A header, a scroll area of ten rows with a button beside its top, a nested area in its content, and a footer.
struct WithApplication {
    WithApplication() { ensureApplication(); }
};

struct Window : WithApplication {
    Window()
    {
        window.resize(400, 400);
        button("header", &window, {10, 10, 80, 30});
        area = new QScrollArea(&window);
        area->setGeometry(10, 50, 250, 200);
        auto* content = new QWidget;
        content->resize(230, 560);
        for (int i = 0; i < 10; ++i)
            button(QStringLiteral("row%1").arg(i), content, {0, 40 * i, 200, 30});
        inner = new QScrollArea(content);
        inner->setGeometry(0, 400, 200, 60);
        auto* innerContent = new QWidget;
        innerContent->resize(180, 200);
        for (int i = 0; i < 4; ++i)
            button(QStringLiteral("inner%1").arg(i), innerContent, {0, 50 * i, 150, 30});
        inner->setWidget(innerContent);
        button("last", content, {0, 500, 200, 30});
        area->setWidget(content);
        button("beside", &window, {280, 50, 80, 30});
        button("footer", &window, {10, 300, 80, 30});
        window.show();
    }

    QWidget window;
    QScrollArea* area;
    QScrollArea* inner;
};

const QStringList kReadingOrder = {"header", "row0",   "row1",   "row2",   "row3", "row4", "row5", "row6", "row7",
                                   "row8",   "row9",   "inner0", "inner1", "inner2", "inner3", "last", "beside", "footer"};

TEST(ReadingOrder, AScrollAreasControlsComeWhereTheAreaStandsHoweverItIsScrolled)
{
    Window fixture;
    for (const double share : {0.0, 0.5, 1.0}) {
        SCOPED_TRACE(share);
        for (QScrollArea* scrolled : {fixture.area, fixture.inner}) {
            QScrollBar* bar = scrolled->verticalScrollBar();
            bar->setValue(int(bar->maximum() * share));
        }
        EXPECT_EQ(names(ReadingOrder::chain({&fixture.window})), kReadingOrder);
    }
}

TEST(ReadingOrder, TabAndShiftTabVisitTheSameStopsInOppositeOrders)
{
    Window fixture;
    QApplication::setActiveWindow(&fixture.window);
    fixture.area->verticalScrollBar()->setValue(fixture.area->verticalScrollBar()->maximum() / 2);
    const QList<QWidget*> regions{&fixture.window};
    for (const bool next : {true, false}) {
        QStringList visited;
        fixture.window.findChild<QWidget*>("header")->setFocus();
        for (qsizetype i = 0; i < kReadingOrder.size(); ++i) {
            ASSERT_TRUE(ReadingOrder::step(regions, QApplication::focusWidget(), next));
            QWidget* stop = QApplication::focusWidget();
            visited << stop->objectName();
            EXPECT_FALSE(stop->visibleRegion().isEmpty()) << "not brought into sight: " << stop->objectName().toStdString();
        }
        QStringList expected = kReadingOrder.mid(1) + kReadingOrder.mid(0, 1);
        if (!next) {
            expected = kReadingOrder;
            std::reverse(expected.begin(), expected.end());
        }
        EXPECT_EQ(visited, expected) << (next ? "Tab" : "Shift+Tab");
    }
}

// A tall control that holds controls of its own (a diagram with the drawer it opens over itself): they come right
// after it, top to bottom (its close button first), not by left edge in the one line its frame spans; a disabled
// control keeps its place for Tab and Shift+Tab from it.
TEST(ReadingOrder, ControlsInsideAControlFollowItAndADisabledOneKeepsItsPlace)
{
    WithApplication application;
    QWidget window;
    window.resize(400, 400);
    QWidget* diagram = button("diagram", &window, {100, 10, 290, 300});
    button("view", diagram, {150, 250, 60, 30});
    button("close", diagram, {250, 10, 30, 30});
    button("left", &window, {10, 200, 60, 30});
    QWidget* footer = button("footer", &window, {10, 350, 80, 30});
    window.show();
    QApplication::setActiveWindow(&window);
    EXPECT_EQ(names(ReadingOrder::chain({&window})), (QStringList{"left", "diagram", "close", "view", "footer"}));

    footer->setFocus();
    window.findChild<QWidget*>("view")->setEnabled(false);
    for (const auto& [next, after] : {std::pair{true, "footer"}, std::pair{false, "close"}}) {
        ASSERT_TRUE(ReadingOrder::step({&window}, window.findChild<QWidget*>("view"), next));
        EXPECT_EQ(QApplication::focusWidget()->objectName(), after) << (next ? "Tab" : "Shift+Tab");
    }
}

} // namespace
