// Stock Qt widgets as the launcher shows them: Qt's own texts in Chinese (a text field's context menu, a dialog
// button box) and the Fusion style with the kit's colours, following an appearance change made while they show.
#include <gtest/gtest.h>
#include "support/QtPrinting.h"

#include <QDialogButtonBox>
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

} // namespace
