// Settings rows: whole-row clicks, status, the trailing switch, viewer toggle and status pill.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include "KitTestSupport.h"
#include "kit/Badge.h"
#include "kit/BrowserConnectionRow.h"
#include "kit/CompactSwitch.h"
#include "kit/ConnectionStatusRow.h"
#include "kit/KitLabel.h"
#include "kit/PermissionRow.h"
#include "kit/PermissionToggleRow.h"
#include "kit/Pill.h"
#include "kit/SmallSpinner.h"
#include "kit/SymbolTile.h"
#include "kit/SymbolView.h"
#include "kit/ViewAlpha.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/ControlColors.h"
#include "kit/core/Palette.h"
#include "kit/core/SystemColors.h"

namespace {

class KitRows : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }
    FakeClock clock;
    ReduceMotionScope motion{false};

    template <typename Row>
    Row* placed(Row* row, int width = 560)
    {
        row->setParent(&window);
        row->setGeometry(0, 0, width, row->sizeHint().height());
        window.resize(width, 120);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return row;
    }
    static PermissionRow* details(const QString& name = QStringLiteral("辅助功能"))
    {
        return new PermissionRow(QStringLiteral("accessibility"), name, QStringLiteral("允许读取窗口内容"));
    }
    QWidget window;
};

TEST_F(KitRows, ClicksOnTheBadgeOrTheNamePressTheRow)
{
    PermissionRow* row = placed(details());
    row->setStatus(QStringLiteral("已授权"), true);
    window.layout();
    QApplication::processEvents();
    QSignalSpy clicked(row, &QAbstractButton::clicked);
    for (QWidget* part : {static_cast<QWidget*>(row->badge()), static_cast<QWidget*>(row->nameLabel()),
                          static_cast<QWidget*>(row->tile())}) {
        ASSERT_GT(part->width(), 0);
        const QPoint inWindow = part->mapTo(&window, part->rect().center());
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, inWindow);
    }
    EXPECT_EQ(clicked.count(), 3);
    row->hide();
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicked.count(), 3) << "a hidden row answers nothing";
    EXPECT_EQ(row->toolTip(), QStringLiteral("允许读取窗口内容"));
}

TEST_F(KitRows, StatusFillsTheBadgeAndLightsTheTileOnlyWhenConfirmed)
{
    PermissionRow* row = details();
    for (bool confirmed : {true, false}) {
        row->setStatus(QStringLiteral("已授权"), confirmed);
        EXPECT_EQ(row->badge()->text(), QStringLiteral("已授权"));
        EXPECT_EQ(row->statusSubtitle()->text(), QStringLiteral("已授权"));
        EXPECT_EQ(row->badge()->filled(), confirmed);
        EXPECT_EQ(row->tile()->active(), confirmed);
    }
    EXPECT_FALSE(row->statusSubtitle()->isVisibleTo(row)) << "the subtitle belongs to toggle rows";
    EXPECT_GE(row->sizeHint().height(), 48);
    delete row;
}

TEST_F(KitRows, DisablingAHoveredRowFadesItsWashOutAndHalvesItsAlpha)
{
    PermissionRow* row = placed(details());
    sendEnter(row);
    clock.advance(1);
    EXPECT_EQ(row->surfaceShown(), Palette::signalWash);
    row->setEnabled(false);
    EXPECT_DOUBLE_EQ(viewAlpha(row), 0.5);
    EXPECT_FALSE(row->hovering());
    clock.advance(0.05);
    EXPECT_GT(row->surfaceShown().dark.a, 0);
    EXPECT_LT(row->surfaceShown().dark.a, 0.12);
    clock.advance(0.2);
    EXPECT_EQ(row->surfaceShown(), FlightTheme::withAlpha(Palette::signalWash, 0));
    const struct {
        bool enabled, hover, pressed;
        DynColor wash;
    } cases[] = {
        {true, false, false, FlightTheme::withAlpha(Palette::signalWash, 0)},
        {true, true, false, Palette::signalWash},
        {true, true, true, Palette::signalLine},
        {true, false, true, Palette::signalLine},
        {false, true, true, FlightTheme::withAlpha(Palette::signalWash, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(permissionRowSurface(c.enabled, c.hover, c.pressed), c.wash);
}

TEST_F(KitRows, TheHoverFollowsThePointerWhenTheRowsMoveUnderIt)
{
    // Ten rows in a scroll view; the pointer rests on the first one.
    QScrollArea scroll(&window);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    std::vector<PermissionRow*> rows;
    for (int i = 0; i < 10; ++i) {
        rows.push_back(details(QStringLiteral("行 %1").arg(i)));
        rows.back()->setFixedHeight(50);
        layout->addWidget(rows.back());
    }
    scroll.setWidget(column);
    scroll.setWidgetResizable(true);
    scroll.verticalScrollBar()->setSingleStep(50);
    scroll.setGeometry(0, 0, 400, 200);
    window.resize(400, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QPoint rest = rows[0]->mapTo(&window, rows[0]->rect().center());
    QCursor::setPos(window.mapToGlobal(rest));
    QTest::mouseMove(window.windowHandle(), rest);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows[0]->hovering(); }, 5000));

    const auto hovered = [&] {
        std::vector<int> on;
        for (int i = 0; i < 10; ++i)
            if (rows[size_t(i)]->hovering())
                on.push_back(i);
        return on;
    };
    // A wheel turn of one notch moves the rows up by three steps of 50 points: the fourth row comes under the
    // pointer. Then the program scrolls back by one row.
    QWheelEvent wheel(QPointF(rest), QPointF(window.mapToGlobal(rest)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(scroll.viewport(), &wheel);
    ASSERT_EQ(scroll.verticalScrollBar()->value(), 150);
    EXPECT_TRUE(QTest::qWaitFor([&] { return hovered() == std::vector<int>{3}; }, 5000)) << hovered().size();
    scroll.verticalScrollBar()->setValue(100);
    EXPECT_TRUE(QTest::qWaitFor([&] { return hovered() == std::vector<int>{2}; }, 5000)) << hovered().size();
    // A pressed button owns the pointer: a scroll then leaves the hover to the release.
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, rest);
    scroll.verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();  // the follower's turn comes with the next pass of the loop
    QCoreApplication::processEvents();
    EXPECT_EQ(hovered(), std::vector<int>{2});
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, rest);
}

TEST_F(KitRows, AToggleRowKeepsItsSwitchInTheLast116Points)
{
    auto* row = placed(new PermissionToggleRow(details(QStringLiteral("桌面控制")), QStringLiteral("桌面控制"), false));
    const int w = row->width();
    EXPECT_TRUE(row->details()->statusSubtitle()->isVisibleTo(row));
    EXPECT_EQ(viewAlpha(row->details()->badge()), 0);
    EXPECT_EQ(viewAlpha(row->details()->disclosure()), 0);
    EXPECT_EQ(row->details()->geometry().right() + 1, w - 116);
    const QRect toggle = row->toggle()->geometry();
    EXPECT_EQ(toggle.size(), QSize(36, 20));
    EXPECT_EQ(toggle.left() + 18, w - 62) << "centred 62 points from the trailing edge";
    EXPECT_EQ(toggle.top(), (row->height() - 20) / 2) << "centred vertically";
    EXPECT_TRUE(row->toggle()->isVisibleTo(row));
    EXPECT_EQ(row->toggle()->accessibleName(), QStringLiteral("桌面控制开关"));
    EXPECT_GE(row->height(), 48);
}

TEST_F(KitRows, ASystemSettingsRowIsJustItsDetails)
{
    auto* row = placed(new PermissionToggleRow(details(), QStringLiteral("辅助功能"), true));
    EXPECT_FALSE(row->toggle()->isVisibleTo(row));
    EXPECT_EQ(row->details()->width(), row->width());
    EXPECT_EQ(viewAlpha(row->details()->badge()), 1);
    EXPECT_FALSE(row->details()->statusSubtitle()->isVisibleTo(row));
}

TEST_F(KitRows, ToolPrivacyRowNamesItsRedaction)
{
    ToolPrivacyRow row;
    EXPECT_EQ(row.details()->nameLabel()->text(), QStringLiteral("工具结果脱敏"));
    EXPECT_EQ(row.details()->toolTip(), QStringLiteral("查看保护范围和分类设置"));
    EXPECT_EQ(row.details()->tile()->image()->symbol(), QStringLiteral("lock.shield"));
    EXPECT_EQ(row.toggle()->accessibleName(), QStringLiteral("工具结果脱敏开关"));
    EXPECT_TRUE(row.details()->statusSubtitle()->isVisibleTo(&row));
}

TEST_F(KitRows, ViewerToggleShowsSpinnerOrStaticDot)
{
    auto* row = placed(new ConnectionStatusRow(details(QStringLiteral("iOS 模拟器")), QStringLiteral("iOS 模拟器")));
    EXPECT_EQ(row->toggle()->accessibleName(), QStringLiteral("iOS 模拟器状态查看连接"));
    const QRect toggle = row->toggle()->geometry();
    EXPECT_EQ(toggle.size(), QSize(92, 30));
    EXPECT_EQ(toggle.right() + 1, row->width() - 16);
    EXPECT_EQ(row->details()->geometry().right() + 1, toggle.left() - 8);
    EXPECT_EQ(row->spinner()->geometry().left(), toggle.left() + 7);
    EXPECT_EQ(row->spinner()->size(), QSize(12, 12));

    const struct {
        bool viewing, reduce;
        const char* title;
        bool spinner, animating, dot;
    } cases[] = {
        {true, false, "查看中", true, true, false},
        {true, true, "查看中", false, false, true},
        {false, false, "已暂停", false, false, false},
        {false, true, "已暂停", false, false, false},
    };
    for (const auto& c : cases) {
        ReduceMotionScope reduce(c.reduce);
        row->setViewing(c.viewing);
        EXPECT_EQ(row->toggle()->text(), QString::fromUtf8(c.title));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(row->toggle());
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Value), QString::fromUtf8(c.title));
        EXPECT_EQ(row->spinner()->isVisibleTo(row), c.spinner) << c.viewing << c.reduce;
        EXPECT_EQ(row->spinner()->isAnimating(), c.animating) << c.viewing << c.reduce;
        EXPECT_EQ(row->staticDot()->isVisibleTo(row), c.dot) << c.viewing << c.reduce;
        EXPECT_EQ(row->staticDot()->text(), QStringLiteral("•"));
        EXPECT_EQ(row->toggle()->isOn(), c.viewing);
    }
}

TEST_F(KitRows, BrowserPillWaitsWithoutColoursUntilItsFirstStatus)
{
    AppearanceScope dark(Appearance::darkAqua);
    auto* row = placed(new BrowserConnectionRow(details(QStringLiteral("Google Chrome"))));
    EXPECT_EQ(row->status()->text(), QStringLiteral("待确认"));
    EXPECT_FALSE(row->statusBackground()->fill().has_value());
    const QRect pill = row->statusBackground()->geometry();
    EXPECT_EQ(pill.size(), QSize(92, 30));
    EXPECT_EQ(pill.right() + 1, row->width() - 16);
    EXPECT_EQ(row->details()->geometry().right() + 1, row->width() - 116);
    // Nothing but the text is drawn inside the pill yet.
    const QImage empty = renderView(row->statusBackground());
    EXPECT_EQ(empty.pixelColor(3, 15).alpha(), 0);

    const struct {
        bool active;
        DynColor text, background, border;
    } cases[] = {
        {true, Palette::signalBright, Palette::signalWash, Palette::signalLine},
        {false, SystemColors::secondaryLabel, Palette::neutralWash, Palette::groupLine},
    };
    for (const auto& c : cases) {
        row->setStatus(QStringLiteral("已连接"), c.active);
        EXPECT_EQ(row->status()->text(), QStringLiteral("已连接"));
        EXPECT_EQ(row->status()->accessibleName(), QStringLiteral("状态：已连接"));
        EXPECT_EQ(row->status()->textColor(), c.text);
        ASSERT_TRUE(row->statusBackground()->fill().has_value());
        EXPECT_EQ(row->statusBackground()->fill()->background, c.background);
        EXPECT_EQ(row->statusBackground()->fill()->border, c.border);
    }
    EXPECT_GT(renderView(row->statusBackground()).pixelColor(3, 15).alpha(), 0);
}

} // namespace
