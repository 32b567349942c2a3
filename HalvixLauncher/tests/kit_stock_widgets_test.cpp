// Stock Qt widgets as the launcher shows them: Qt's own texts in Chinese (a text field's context menu, a dialog
// button box), the Fusion style with the kit's colours, following an appearance change made while they show, and
// menus drawn as the Mac draws them: disabled text once in the dimmed colour, a choice's tick in the margin.
#include <gtest/gtest.h>
#include "support/QtPrinting.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyle>

#include "KitTestSupport.h"
#include "kit/KitColor.h"
#include "kit/StockWidgets.h"
#include "kit/core/FlightTheme.h"

namespace {

QStringList actionTexts(QMenu* menu)
{
    QStringList texts;
    // Each text without the shortcut shown after a tab.
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text().section(QLatin1Char('\t'), 0, 0);
    return texts;
}

TEST(StockWidgets, QtsOwnTextsSpeakChinese)
{
    ensureApplication();
    ASSERT_TRUE(loadQtChineseTexts(*qApp)) << "qt6-translations-l10n is missing (scripts/setup installs it)";
    QLineEdit field;
    std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    EXPECT_EQ(actionTexts(menu.get()),
              (QStringList{"撤消(&U)", "重做(&R)", "剪切(&T)", "复制(&C)", "粘贴(&P)", "删除", "全选"}));
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), "取消");
}

TEST(StockWidgets, FusionWithTheKitsColoursFollowsTheAppearance)
{
    ensureApplication();
    AppearanceScope dark(Appearance::darkAqua);
    useKitLookForStockWidgets();
    auto* style = qobject_cast<QProxyStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->baseStyle()->name(), "fusion");
    QLineEdit field;
    field.show();
    const auto colour = [](const DynColor& value, Appearance appearance) { return toQColor(value.resolve(appearance)); };
    EXPECT_EQ(field.palette().color(QPalette::Text), colour(FlightTheme::text1, Appearance::darkAqua));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), colour(FlightTheme::bg1, Appearance::darkAqua));
    setDrawingAppearance(Appearance::aqua);
    QApplication::processEvents();
    EXPECT_EQ(field.palette().color(QPalette::Text), colour(FlightTheme::text1, Appearance::aqua));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), colour(FlightTheme::bg1, Appearance::aqua));
    EXPECT_EQ(QApplication::palette().color(QPalette::Disabled, QPalette::Text), colour(FlightTheme::text3, Appearance::aqua));
    // Set up twice, it still renews the palette once per change.
    useKitLookForStockWidgets();
    setDrawingAppearance(Appearance::darkAqua);
    EXPECT_EQ(QApplication::palette(), kitStockPalette(Appearance::darkAqua));
}

// Both looks at both scales: every picture below is judged in each.
struct Look {
    Appearance appearance;
    double scale;
};
const Look kLooks[] = {{Appearance::darkAqua, 1}, {Appearance::darkAqua, 2}, {Appearance::aqua, 1}, {Appearance::aqua, 2}};

std::string named(const Look& look)
{
    return std::string(look.appearance == Appearance::darkAqua ? "dark" : "light") + " at scale "
        + std::to_string(int(look.scale));
}

// Whether a pixel shows ink over the background: more than antialiasing noise apart in some channel.
bool inked(QRgb pixel, QRgb background)
{
    constexpr int tolerance = 10;
    return std::max({std::abs(qRed(pixel) - qRed(background)), std::abs(qGreen(pixel) - qGreen(background)),
                     std::abs(qBlue(pixel) - qBlue(background)), std::abs(qAlpha(pixel) - qAlpha(background))})
        > tolerance;
}

// The box, in device pixels, round the ink inside an area (empty where there is none).
QRect inkBounds(const QImage& image, const QRect& area, QRgb background)
{
    QRect bounds;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (inked(image.pixel(x, y), background))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// How many pixels of one row of an area are ink.
int inkInRow(const QImage& image, const QRect& area, int y, QRgb background)
{
    int count = 0;
    for (int x = area.left(); x <= area.right(); ++x)
        count += inked(image.pixel(x, y), background);
    return count;
}

// A menu laid out as it pops up and drawn on its own at a scale, with nothing highlighted.
QImage drawnMenu(QMenu& menu, double scale)
{
    menu.setActiveAction(nullptr);
    menu.adjustSize();
    return renderView(&menu, scale);
}

// An action's row in device pixels, less the menu's edge, which runs through the outer rows' outer pixels.
QRect rowInDevicePixels(QMenu& menu, QAction* action, double scale)
{
    const QRect logical = menu.actionGeometry(action).adjusted(1, 1, -1, -1);
    return QRectF(QPointF(logical.topLeft()) * scale, QSizeF(logical.size()) * scale).toAlignedRect();
}

// The ink of an action's row, relative to the row's top left corner, judged against the menu's own surface
// (a pixel at the row's right end, where no text reaches).
QRect rowInk(const QImage& picture, QMenu& menu, QAction* action, double scale, int fromX = 0)
{
    const QRect row = rowInDevicePixels(menu, action, scale);
    const QRgb surface = picture.pixel(row.right() - 2, row.center().y());
    return inkBounds(picture, row.adjusted(fromX, 0, 0, 0), surface).translated(-row.topLeft());
}

void PrintTo(const Look& look, std::ostream* out) { *out << named(look); }

class StockWidgetsLook : public ::testing::TestWithParam<Look> {
protected:
    static void SetUpTestSuite()
    {
        ensureApplication();
        useKitLookForStockWidgets();
    }
    void SetUp() override { appearance.emplace(GetParam().appearance); }
    std::optional<AppearanceScope> appearance;
};

// Fusion "etches" disabled text: a second copy one pixel down and right in the palette's light colour, which on
// the kit's dark palette doubled every disabled line. A disabled text's ink must reach no further than the same
// text drawn enabled.
TEST_P(StockWidgetsLook, DisabledTextIsDrawnOnceInTheDimmedColour)
{
    const double scale = GetParam().scale;
    QMenu menu;
    QAction* enabled = menu.addAction(QStringLiteral("林伟 · lin.wei@example.com"));
    QAction* disabled = menu.addAction(QStringLiteral("林伟 · lin.wei@example.com"));
    disabled->setEnabled(false);
    const QImage picture = drawnMenu(menu, scale);
    const QRect enabledInk = rowInk(picture, menu, enabled, scale);
    const QRect disabledInk = rowInk(picture, menu, disabled, scale);
    ASSERT_FALSE(disabledInk.isEmpty());
    EXPECT_LE(disabledInk.right(), enabledInk.right()) << "a menu's disabled item";
    EXPECT_LE(disabledInk.bottom(), enabledInk.bottom()) << "a menu's disabled item";

    // A text field's own context menu: empty, its editing items are disabled; with its text selected, enabled.
    QLineEdit empty;
    QLineEdit filled(QStringLiteral("halvix"));
    filled.selectAll();
    std::unique_ptr<QMenu> emptyMenu(empty.createStandardContextMenu());
    std::unique_ptr<QMenu> filledMenu(filled.createStandardContextMenu());
    const QImage emptyPicture = drawnMenu(*emptyMenu, scale);
    const QImage filledPicture = drawnMenu(*filledMenu, scale);
    for (const int index : {3, 4, 6}) { // 剪切, 复制, 删除
        QAction* off = emptyMenu->actions().value(index);
        QAction* on = filledMenu->actions().value(index);
        ASSERT_TRUE(off && on && !off->isEnabled() && on->isEnabled()) << index;
        const QRect offInk = rowInk(emptyPicture, *emptyMenu, off, scale);
        const QRect onInk = rowInk(filledPicture, *filledMenu, on, scale);
        ASSERT_FALSE(offInk.isEmpty());
        EXPECT_LE(offInk.right(), onInk.right()) << off->text().toStdString();
        EXPECT_LE(offInk.bottom(), onInk.bottom()) << off->text().toStdString();
    }

    // Labels and button texts of the stock widgets go through the same rule.
    QLabel label(QStringLiteral("取消"));
    label.adjustSize();
    const QRect labelInk = inkBounds(renderView(&label, scale), QRect(QPoint(), label.size() * scale), 0);
    label.setEnabled(false);
    const QRect disabledLabelInk = inkBounds(renderView(&label, scale), QRect(QPoint(), label.size() * scale), 0);
    ASSERT_FALSE(disabledLabelInk.isEmpty());
    EXPECT_LE(disabledLabelInk.right(), labelInk.right()) << "a disabled label";
    EXPECT_LE(disabledLabelInk.bottom(), labelInk.bottom()) << "a disabled label";
}

// A choice menu (位置 ▾): the chosen item has a tick in the menu's left margin, the others nothing there, and every
// item's text stands where it stands in a menu without marks.
TEST_P(StockWidgetsLook, AChoiceMenuTicksTheChosenItemAndMarksNothingElse)
{
    const double scale = GetParam().scale;
    const QStringList titles{QStringLiteral("自动"), QStringLiteral("放在右侧"), QStringLiteral("放在底部")};
    QMenu plain;
    QMenu choice;
    for (const QString& title : titles) {
        plain.addAction(title);
        QAction* item = choice.addAction(title);
        item->setCheckable(true);
        item->setChecked(title == titles[1]);
    }
    const QImage plainPicture = drawnMenu(plain, scale);
    const QImage choicePicture = drawnMenu(choice, scale);
    for (int index = 0; index < titles.size(); ++index) {
        SCOPED_TRACE(titles[index].toStdString());
        const QRect plainText = rowInk(plainPicture, plain, plain.actions()[index], scale);
        ASSERT_FALSE(plainText.isEmpty());
        // The margin: everything left of where the text starts, less a pixel of its first stroke's edge.
        const int marginEnd = plainText.left() - int(2 * scale);
        const QRect text = rowInk(choicePicture, choice, choice.actions()[index], scale, marginEnd);
        EXPECT_EQ(text.left(), plainText.left()) << "the text moved";
        const QRect row = rowInDevicePixels(choice, choice.actions()[index], scale);
        const QRect margin(row.left(), row.top(), marginEnd, row.height());
        const QRgb surface = choicePicture.pixel(row.right() - 2, row.center().y());
        const QRect mark = inkBounds(choicePicture, margin, surface);
        if (index != 1) {
            EXPECT_TRUE(mark.isEmpty()) << "something drawn beside an unchosen item, in " << mark.width() << "x"
                                        << mark.height() << " px";
            continue;
        }
        ASSERT_FALSE(mark.isEmpty()) << "no tick beside the chosen item";
        // A tick's top and bottom rows hold a stroke's end and its corner; a box's hold its whole edge.
        EXPECT_LT(inkInRow(choicePicture, mark, mark.top(), surface), mark.width() / 2) << "a box round the mark";
        EXPECT_LT(inkInRow(choicePicture, mark, mark.bottom(), surface), mark.width() / 2) << "a box round the mark";
    }
}

INSTANTIATE_TEST_SUITE_P(BothLooksBothScales, StockWidgetsLook, ::testing::ValuesIn(kLooks),
                         [](const auto& info) {
                             std::string name = named(info.param);
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

} // namespace
