// Containers and decorations: groups and their hairlines, headings, badges, tiles, bars, symbols.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QTest>

#include <cmath>
#include <functional>
#include <QVBoxLayout>

#include "KitTestSupport.h"
#include "kit/KitFont.h"
#include "kit/Badge.h"
#include "kit/Hairlines.h"
#include "kit/Headings.h"
#include "kit/KitColor.h"
#include "kit/KitLabel.h"
#include "kit/SegmentBars.h"
#include "kit/SettingsGroup.h"
#include "kit/SymbolTile.h"
#include "kit/Symbols.h"
#include "kit/core/ControlColors.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/Palette.h"
#include "kit/core/SystemColors.h"

namespace {

class KitDecorations : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }
    AppearanceScope dark{Appearance::darkAqua};
};

bool painted(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y).alpha() > 0;
}

TEST_F(KitDecorations, GroupsPutAHairlineBetweenEachTwoRows)
{
    for (int rows : {1, 3}) {
        QList<QWidget*> views;
        for (int i = 0; i < rows; ++i) {
            auto* row = new QWidget;
            row->setFixedHeight(48);
            views << row;
        }
        SettingsGroup group(views, 60);
        group.resize(500, group.sizeHint().height());
        group.layout()->activate();
        const auto separators = group.findChildren<RowSeparator*>();
        ASSERT_EQ(separators.size(), rows - 1);
        for (RowSeparator* separator : separators) {
            EXPECT_EQ(separator->inset(), 60);
            EXPECT_EQ(separator->height(), 1);
            EXPECT_EQ(separator->width(), 500);
            const QImage line = renderView(separator);
            EXPECT_FALSE(painted(line, 59, 0));
            EXPECT_TRUE(painted(line, 60, 0));
            EXPECT_TRUE(painted(line, 483, 0));
            EXPECT_FALSE(painted(line, 484, 0)) << "ends 16 points before the trailing edge";
        }
        // Rows and separators alternate.
        for (int i = 0; i < group.stack()->count(); ++i)
            EXPECT_EQ(qobject_cast<RowSeparator*>(group.stack()->itemAt(i)->widget()) != nullptr, i % 2 == 1);
    }
}

TEST_F(KitDecorations, PixelLineIsOneDevicePixelOnA2xDisplay)
{
    PixelLine line;
    line.resize(40, 1);
    const QImage image = renderView(&line, 2);
    ASSERT_EQ(image.height(), 2);
    for (int x : {0, 40, 79}) {
        EXPECT_TRUE(painted(image, x, 0)) << x;
        EXPECT_FALSE(painted(image, x, 1)) << x;
    }
    EXPECT_EQ(image.pixelColor(10, 0), QColor(0x1F, 0x2A, 0x37));
}

TEST_F(KitDecorations, GroupHeaderHidesAnEmptySectionNumber)
{
    for (const QString& number : {QStringLiteral("01"), QString()}) {
        std::unique_ptr<QWidget> header(groupHeader(number, QStringLiteral("权限")));
        auto* numberLabel = header->findChild<KitLabel*>(QStringLiteral("sectionNumber"));
        auto* titleLabel = header->findChild<KitLabel*>(QStringLiteral("sectionTitle"));
        ASSERT_TRUE(numberLabel && titleLabel);
        EXPECT_EQ(numberLabel->isVisibleTo(header.get()), !number.isEmpty());
        EXPECT_EQ(titleLabel->text(), QStringLiteral("权限"));
        EXPECT_EQ(header->findChildren<PixelLine*>().size(), 1);
    }
}

TEST_F(KitDecorations, PageHeadingStylesTheCallersTitleAndEndsInAHairline)
{
    auto* title = new KitLabel(QStringLiteral("本机设置"));
    auto* action = new QWidget;
    action->setFixedSize(80, 34);
    std::unique_ptr<QWidget> heading(flightPageHeading(title, QStringLiteral("MACHINE"), {action}));
    heading->resize(600, heading->sizeHint().height());
    heading->show();
    QApplication::processEvents();
    EXPECT_EQ(title->textColor(), FlightTheme::text1);
    EXPECT_EQ(title->font().weight(), kitFont(16, KitWeight::semibold).weight()) << "the semibold kit font";
    EXPECT_EQ(action->geometry().right() + 1, 600) << "actions sit at the trailing edge";
    auto* line = heading->findChild<PixelLine*>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->width(), 600);
    EXPECT_EQ(line->geometry().top(), std::max(action->geometry().bottom(), title->parentWidget()->geometry().bottom()) + 1 + 12)
        << "12 points below the title row";
}

TEST_F(KitDecorations, BadgeDrawsTheCheckNotTheDotWhenFilled)
{
    const DynColor red = Palette::dynamic(0xFF0000, 0xFF0000);
    Badge badge;
    badge.setText(QStringLiteral("已连接"));
    badge.setDot(red);
    badge.resize(badge.sizeHint());
    const int midY = badge.height() / 2;
    EXPECT_EQ(renderView(&badge).pixelColor(12, midY), QColor(255, 0, 0)) << "dot";
    badge.setFilled(true);
    const QImage filled = renderView(&badge);
    EXPECT_NE(filled.pixelColor(12, midY), QColor(255, 0, 0));
    // The check mark's lowest point, 3 points below the middle, is signal ink.
    const QColor ink = filled.pixelColor(12, midY + 3);
    EXPECT_GT(ink.green(), 150);
    EXPECT_LT(ink.red(), 120);
}

TEST_F(KitDecorations, BadgeRelaysOutOnlyWhenAValueChanges)
{
    QWidget parent;
    auto* layout = new QVBoxLayout(&parent);
    auto* badge = new Badge;
    layout->addWidget(badge);
    badge->setText(QStringLiteral("待检查"));
    parent.show();
    QApplication::processEvents();
    int layoutRequests = 0;
    struct Counter : QObject {
        int* count;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::LayoutRequest)
                ++*count;
            return false;
        }
    } counter;
    counter.count = &layoutRequests;
    parent.installEventFilter(&counter);
    badge->setText(QStringLiteral("待检查"));
    badge->setFilled(false);
    badge->setDot(std::nullopt);
    QApplication::processEvents();
    EXPECT_EQ(layoutRequests, 0);
    const int narrow = badge->sizeHint().width();
    badge->setFilled(true);
    QApplication::processEvents();
    EXPECT_EQ(layoutRequests, 1);
    EXPECT_EQ(badge->sizeHint().width(), narrow + 12);
    EXPECT_EQ(badge->sizeHint().height(), 26);
}

TEST_F(KitDecorations, TileColoursFollowTintAndActivity)
{
    const struct {
        std::optional<DynColor> tint;
        bool active;
        TileColours expected;
    } cases[] = {
        {std::nullopt, false, {Palette::neutralWash, Palette::groupLine, SystemColors::secondaryLabel}},
        {std::nullopt, true,
         {FlightTheme::withAlpha(Palette::signal, 0.13), FlightTheme::withAlpha(Palette::signal, 0.42), Palette::signalBright}},
        {Palette::bad, false,
         {FlightTheme::withAlpha(Palette::bad, 0.13), FlightTheme::withAlpha(Palette::bad, 0.42), Palette::bad}},
    };
    for (const auto& c : cases) {
        const TileColours colours = symbolTileColours(c.tint, c.active);
        EXPECT_EQ(colours.background, c.expected.background);
        EXPECT_EQ(colours.border, c.expected.border);
        EXPECT_EQ(colours.symbol, c.expected.symbol);
    }
    SymbolTile tile(QStringLiteral("key"), std::nullopt, false, 36);
    EXPECT_EQ(tile.size(), QSize(36, 36));
    const QColor idle = renderView(&tile).pixelColor(5, 18);
    tile.setActive(true);
    const QColor active = renderView(&tile).pixelColor(5, 18);
    EXPECT_NE(idle, active);
    EXPECT_GT(active.green(), active.red()) << "washed in the signal colour";
}

TEST_F(KitDecorations, CountdownBarTurnsRedInItsLastTenth)
{
    CountdownBar bar;
    bar.resize(100, 6);
    bar.setFraction(0.1);
    const QImage image = renderView(&bar);
    const QColor first = image.pixelColor(2, 3), second = image.pixelColor(8, 3), third = image.pixelColor(14, 3);
    EXPECT_EQ(first, QColor(0xFF, 0x8A, 0x80));
    EXPECT_EQ(second, QColor(0xFF, 0x8A, 0x80));
    EXPECT_EQ(third, QColor(0x1E, 0x26, 0x30));
    ReadinessMeter meter;
    EXPECT_EQ(meter.total(), 5);
    EXPECT_EQ(meter.value(), 0);
    EXPECT_EQ(meter.sizeHint().height(), 5);
    EXPECT_EQ(bar.sizeHint().height(), 6);
}

TEST_F(KitDecorations, EverySymbolTheLauncherNamesIsDrawn)
{
    const char* names[] = {"desktopcomputer", "laptopcomputer", "puzzlepiece.extension", "powerplug",
                           "clock.arrow.circlepath", "gearshape", "sidebar.left", "questionmark.circle", "circle.fill",
                           "key", "arrow.clockwise", "accessibility", "rectangle.dashed.badge.record", "folder",
                           "hammer", "macwindow", "terminal", "lock.shield", "iphone", "smartphone", "globe",
                           "chevron.right", "exclamationmark.triangle", "trash", "checkmark.circle",
                           "paperplane.circle", "server.rack", "rectangle.portrait.and.arrow.right",
                           "bubble.left.and.bubble.right", "ellipsis.circle", "arrow.down.circle"};
    for (const char* name : names) {
        const QString symbol = QString::fromLatin1(name);
        EXPECT_TRUE(hasSymbol(symbol)) << name;
        const QRectF bounds = symbolPath(symbol, KitWeight::regular).boundingRect();
        EXPECT_GT(bounds.width(), 4) << name;
        EXPECT_GT(bounds.height(), 4) << name;
        EXPECT_TRUE(QRectF(0, 0, 24, 24).contains(bounds)) << name << " stays inside its grid";
    }
    EXPECT_FALSE(hasSymbol(QStringLiteral("no.such.symbol")));
    const QPixmap nothing = symbolPixmap(QStringLiteral("no.such.symbol"), 16, KitWeight::regular, Qt::white, 1);
    const QImage pixels = nothing.toImage();
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            ASSERT_EQ(pixels.pixelColor(x, y).alpha(), 0);
}

int paintedColumns(QWidget* view)
{
    const QImage image = renderView(view);
    int columns = 0;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixelColor(x, y).alpha() > 0) {
                ++columns;
                break;
            }
        }
    }
    return columns;
}

TEST_F(KitDecorations, OutsideTextIsDrawnAsPlainTextAndTruncatedAtTheTail)
{
    for (const QString& markup : {QStringLiteral("<b>设备</b>"), QStringLiteral("&lt;设备&gt;"), QStringLiteral("&设备")}) {
        KitLabel raw(markup), plain(QStringLiteral("设备"));
        raw.resize(300, 20);
        plain.resize(300, 20);
        EXPECT_EQ(raw.displayedText(), markup);
        EXPECT_GT(paintedColumns(&raw), paintedColumns(&plain)) << "markup shows as typed: " << qPrintable(markup);
    }
    KitLabel narrow(QStringLiteral("后台服务没有运行，请重新启动"));
    narrow.resize(60, 20);
    EXPECT_TRUE(narrow.displayedText().endsWith(QChar(0x2026)));
    EXPECT_FALSE(narrow.fitsWithoutTruncation());
}

// The label measures its text once and keeps the width; every way its text or font changes measures anew.
TEST_F(KitDecorations, ALabelsWidthFollowsItsTextAndFont)
{
    QWidget parent;
    auto* label = new KitLabel(QStringLiteral("设备"), &parent);
    const auto widthFor = [](const QString& text, const QFont& font) {
        return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
    };
    EXPECT_EQ(label->sizeHint().width(), widthFor(QStringLiteral("设备"), label->font()));
    const struct {
        const char* change;
        std::function<void()> apply;
    } changes[] = {
        {"new text", [&] { label->setText(QStringLiteral("后台服务没有运行")); }},
        {"own font", [&] { label->setFont(kitFont(20, KitWeight::bold)); }},
        {"letter spacing", [&] {
             QFont spaced = label->font();
             spaced.setLetterSpacing(QFont::AbsoluteSpacing, 3);
             label->setFont(spaced);
         }},
    };
    for (const auto& change : changes) {
        const int before = label->sizeHint().width();
        change.apply();
        EXPECT_NE(label->sizeHint().width(), before) << change.change;
        EXPECT_EQ(label->sizeHint().width(), widthFor(label->text(), label->font())) << change.change;
        EXPECT_EQ(label->fitsWithoutTruncation(), label->textWidth() <= label->width() + 0.01) << change.change;
    }
    // A font the label takes over from its parent.
    auto* inherits = new KitLabel(QStringLiteral("设备"), &parent);
    inherits->setFont(QFont());
    const int before = inherits->sizeHint().width();
    parent.setFont(kitFont(24, KitWeight::regular));
    EXPECT_NE(inherits->sizeHint().width(), before);
    EXPECT_EQ(inherits->sizeHint().width(), widthFor(QStringLiteral("设备"), inherits->font()));
}

TEST_F(KitDecorations, ColoursFollowTheAppearanceOfTheViewOrItsAncestors)
{
    QWidget holder;
    auto* badge = new Badge(&holder);
    badge->setText(QStringLiteral("待检查"));
    badge->resize(badge->sizeHint());
    const QPoint inside(4, 13);
    const QColor dark = renderView(badge).pixelColor(inside);
    {
        AppearanceScope light(Appearance::aqua);
        EXPECT_NE(renderView(badge).pixelColor(inside), dark);
        setViewAppearance(&holder, Appearance::darkAqua);
        EXPECT_EQ(renderView(badge).pixelColor(inside), dark) << "forced dark inside a light launcher";
        setViewAppearance(&holder, std::nullopt);
        EXPECT_NE(renderView(badge).pixelColor(inside), dark);
    }
    EXPECT_EQ(renderView(badge).pixelColor(inside), dark);
}

TEST_F(KitDecorations, AnAppearanceChangeRepaintsShownViews)
{
    QWidget window;
    auto* badge = new Badge(&window);
    badge->setText(QStringLiteral("待检查"));
    badge->resize(badge->sizeHint());
    window.resize(200, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    int paints = 0;
    struct Counter : QObject {
        int* count;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                ++*count;
            return false;
        }
    } counter;
    counter.count = &paints;
    badge->installEventFilter(&counter);
    setDrawingAppearance(Appearance::aqua);
    QTRY_VERIFY_WITH_TIMEOUT(paints > 0, 10000);
}

} // namespace
