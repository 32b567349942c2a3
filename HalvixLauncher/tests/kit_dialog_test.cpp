// Dialog sheets over a window (keys, buttons, layout, queueing, the pop-ups they close) and the status item's menu.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>

#include "KitTestSupport.h"
#include "kit/ActionButton.h"
#include "kit/Dialog.h"
#include "kit/KitColor.h"
#include "kit/DialogActions.h"
#include "kit/KitFocusRing.h"
#include "kit/PopoverWindow.h"
#include "kit/SheetHost.h"
#include "kit/StatusItem.h"
#include "kit/WindowPopups.h"
#include "kit/WrappingLabel.h"
#include "kit/core/Palette.h"

namespace {

class KitDialog : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }
    void SetUp() override
    {
        window.resize(760, 520);
        field = new QLineEdit(&window);
        field->setGeometry(20, 200, 200, 30);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        field->setFocus();
    }

    std::optional<bool> present(const QString& title, const QString& message, std::optional<QString> secondary)
    {
        presentDialog(&window, QStringLiteral("arrow.clockwise"), Palette::signal, title, message, QStringLiteral("重启"),
                      ActionButtonKind::primary, secondary, [this](bool primary) { outcome = primary; });
        return outcome;
    }
    QWidget* sheet() const { return SheetHost::attachedSheet(const_cast<QWidget*>(&window)); }
    ActionButton* button(const char* name) const { return sheet()->findChild<ActionButton*>(QString::fromLatin1(name)); }

    QWidget window;
    QLineEdit* field = nullptr;
    std::optional<bool> outcome;
};

TEST_F(KitDialog, ReturnChoosesThePrimaryButtonAndEscapeTheSecondary)
{
    const struct {
        Qt::Key key;
        bool primary;
    } cases[] = {{Qt::Key_Return, true}, {Qt::Key_Enter, true}, {Qt::Key_Escape, false}};
    for (const auto& c : cases) {
        outcome.reset();
        EXPECT_FALSE(present(QStringLiteral("重启 Halvix 后台服务？"), QStringLiteral("任务会被中断。"), QStringLiteral("取消")));
        ASSERT_NE(sheet(), nullptr);
        // The keyboard focus stays on a field behind the sheet; the sheet's key equivalents still act.
        QTest::keyClick(field, c.key);
        ASSERT_TRUE(outcome.has_value()) << c.key;
        EXPECT_EQ(*outcome, c.primary);
        EXPECT_EQ(sheet(), nullptr);
    }
    EXPECT_TRUE(field->text().isEmpty());
}

TEST_F(KitDialog, ASingleButtonDialogHasOnlyItsPrimaryAtTheTrailingEdge)
{
    present(QStringLiteral("更新失败"), QStringLiteral("请稍后再试。"), std::nullopt);
    ASSERT_NE(sheet(), nullptr);
    const auto buttons = sheet()->findChildren<ActionButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->geometry().right() + 1, 460 - 24);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(outcome.has_value()) << "no button answers Escape";
    EXPECT_NE(sheet(), nullptr);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(outcome, true);
}

TEST_F(KitDialog, ClickingTheButtonsEndsTheSheetWithTheirResponse)
{
    for (const char* name : {"secondaryButton", "primaryButton"}) {
        outcome.reset();
        present(QStringLiteral("卸载连接并清理？"), QStringLiteral("会移除后台。"), QStringLiteral("取消"));
        QApplication::processEvents();
        ActionButton* target = button(name);
        ASSERT_NE(target, nullptr);
        const QPoint centre = target->mapTo(&window, target->rect().center());
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, centre);
        ASSERT_TRUE(outcome.has_value()) << name;
        EXPECT_EQ(*outcome, QByteArray(name) == "primaryButton");
    }
}

TEST_F(KitDialog, TheWindowBehindTheSheetGetsNoInput)
{
    present(QStringLiteral("重启？"), QStringLiteral("说明"), QStringLiteral("取消"));
    QApplication::processEvents();
    QTest::keyClicks(field, QStringLiteral("abc"));
    EXPECT_TRUE(field->text().isEmpty());
    const QPoint onField = field->mapTo(&window, field->rect().center());
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, onField);
    EXPECT_FALSE(outcome.has_value());
    QTest::keyClick(field, Qt::Key_Escape);
    QTest::keyClicks(field, QStringLiteral("abc"));
    EXPECT_EQ(field->text(), QStringLiteral("abc")) << "input returns once the sheet ended";
}

TEST_F(KitDialog, AChoiceAfterTheSheetEndedDoesNothing)
{
    present(QStringLiteral("重启？"), QStringLiteral("说明"), QStringLiteral("取消"));
    QPointer<QWidget> shown = sheet();
    auto* actions = shown->findChild<DialogActions*>();
    ASSERT_NE(actions, nullptr);
    DialogActions late;
    late.sheet = shown;
    actions->chooseSecondary();
    EXPECT_EQ(outcome, false);
    outcome.reset();
    late.choosePrimary();
    late.chooseSecondary();
    EXPECT_FALSE(outcome.has_value());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
    late.choosePrimary();
    EXPECT_FALSE(outcome.has_value());
}

TEST_F(KitDialog, ParagraphsAreSpacedInsteadOfSeparatedByAnEmptyLine)
{
    present(QStringLiteral("重启？"), QStringLiteral("第一段说明。\n\n第二段说明。\n第三段"), QStringLiteral("取消"));
    auto* message = sheet()->findChild<WrappingLabel*>(QStringLiteral("dialogMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), QStringLiteral("第一段说明。\n第二段说明。\n第三段"));
    const auto tops = message->paragraphTops(412);
    ASSERT_EQ(tops.size(), 3);
    const double lineHeight = QFontMetricsF(message->font()).height();
    EXPECT_NEAR(tops[1] - tops[0], lineHeight + 8, 1.0);
    EXPECT_NEAR(tops[2] - tops[1], lineHeight + 8, 1.0);
}

TEST_F(KitDialog, ALongTitleWrapsInsideTheFixedWidthSheet)
{
    const QString longTitle = QStringLiteral("更新没有完成：下载的安装包无法校验，已保留当前版本，请稍后再试一次，或者联系管理员获取帮助");
    // A window with a 38-point title strip, as the main window.
    SheetHost::of(&window)->setSheetTop(38);
    present(longTitle, QStringLiteral("说明"), QStringLiteral("取消"));
    QApplication::processEvents();
    EXPECT_EQ(sheet()->width(), 460);
    auto* title = sheet()->findChild<WrappingLabel*>(QStringLiteral("dialogTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_GE(title->height(), 2 * QFontMetricsF(title->font()).height() - 1) << "two lines or more";
    EXPECT_LE(title->geometry().right(), 460 - 24);
    // Column insets: 24 at the top, 16 at the bottom, buttons 16 below the message.
    auto* message = sheet()->findChild<WrappingLabel*>(QStringLiteral("dialogMessage"));
    ActionButton* primary = button("primaryButton");
    EXPECT_EQ(primary->geometry().bottom() + 1, sheet()->height() - 16);
    EXPECT_EQ(primary->geometry().top() - (message->geometry().bottom() + 1), 16);
    EXPECT_EQ(message->geometry().left(), 24);
    EXPECT_EQ(primary->keyEquivalent(), QKeySequence(Qt::Key_Return));
    EXPECT_EQ(button("secondaryButton")->keyEquivalent(), QKeySequence(Qt::Key_Escape));
    // Centred below the window's title strip.
    EXPECT_EQ(sheet()->mapTo(&window, QPoint()), QPoint((window.width() - 460) / 2, 38));
}

TEST_F(KitDialog, TheSheetIsDrawnDarkLikeItsBackdropInBothAppearances)
{
    AppearanceScope light(Appearance::aqua);
    present(QStringLiteral("重启？"), QStringLiteral("说明"), QStringLiteral("取消"));
    EXPECT_EQ(appearanceOf(sheet()->findChild<WrappingLabel*>(QStringLiteral("dialogTitle"))), Appearance::darkAqua);
    EXPECT_EQ(appearanceOf(button("secondaryButton")), Appearance::darkAqua);
    EXPECT_EQ(appearanceOf(field), Appearance::aqua);
}

TEST_F(KitDialog, ThePrimaryButtonsFocusRingStandsOutFromItsFill)
{
    KitFocusRing::setKeyboardInUse(true);
    present(QStringLiteral("重启？"), QStringLiteral("说明"), QStringLiteral("取消"));
    ActionButton* primary = button("primaryButton");
    const QRect around = QRect(primary->mapTo(&window, QPoint(0, 0)), primary->size()).adjusted(-6, -6, 6, 6);
    button("secondaryButton")->setFocus();
    const QImage without = window.grab().toImage().copy(around);
    primary->setFocus();
    const QImage with = window.grab().toImage().copy(around);
    // Pixels whose lightness the ring changes clearly: a ring of another hue but the lightness of the accent fill
    // under it does not stand out. One seen all round the button changes two rows of its perimeter.
    int changed = 0;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x)
            changed += std::abs(qGray(with.pixel(x, y)) - qGray(without.pixel(x, y))) > 50;
    }
    EXPECT_GT(changed, 2 * (primary->width() + primary->height()));
    KitFocusRing::setKeyboardInUse(false);
    QTest::keyClick(field, Qt::Key_Escape);
}

TEST_F(KitDialog, ASecondSheetWaitsForTheFirst)
{
    std::vector<bool> answers;
    auto ask = [&](const QString& title) {
        presentDialog(&window, QStringLiteral("trash"), Palette::bad, title, QStringLiteral("说明"), QStringLiteral("好"),
                      ActionButtonKind::danger, QStringLiteral("取消"), [&](bool primary) { answers.push_back(primary); });
    };
    ask(QStringLiteral("第一个"));
    QWidget* first = sheet();
    ask(QStringLiteral("第二个"));
    EXPECT_EQ(sheet(), first);
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->windowTitle(), QStringLiteral("第二个"));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
}

// The pop-ups a window can show: a menu, a combo box's list and a popover, each opened from a control of `window`.
// Returns the pop-up window now shown.
QWidget* openPopup(const char* kind, QWidget* window)
{
    auto* anchor = new QWidget(window);
    anchor->setGeometry(300, 40, 80, 24);
    anchor->show();
    if (QByteArray(kind) == "menu") {
        auto* menu = new QMenu(anchor);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(QStringLiteral("退出"));
        menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
        return menu;
    }
    if (QByteArray(kind) == "combo") {
        auto* combo = new QComboBox(anchor);
        combo->addItems({QStringLiteral("一"), QStringLiteral("二")});
        combo->show();
        combo->showPopup();
        return combo->view()->window();
    }
    auto* popover = new PopoverWindow(QSize(240, 120), anchor);
    popover->setContent(new QWidget);
    popover->showBelow(anchor);
    return popover;
}

TEST_F(KitDialog, ASheetBeginsOnlyOnceThePopupsOfItsWindowHaveClosed)
{
    QWidget other;
    other.resize(400, 300);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    for (const char* kind : {"menu", "combo", "popover"}) {
        SCOPED_TRACE(kind);
        outcome.reset();
        // Another window's menu is no business of this window's sheet.
        const QPointer<QWidget> otherMenu = openPopup("menu", &other);
        const QPointer<QWidget> popup = openPopup(kind, &window);
        ASSERT_TRUE(popup->isVisible());
        EXPECT_EQ(windowShownFrom(popup), &window);
        EXPECT_EQ(windowShownFrom(otherMenu), &other);
        present(QStringLiteral("退出本账号?"), QStringLiteral("说明"), QStringLiteral("取消"));
        ASSERT_NE(sheet(), nullptr);
        EXPECT_TRUE(!popup || !popup->isVisible());
        EXPECT_TRUE(otherMenu->isVisible());
        otherMenu->close();
        // Return reaches the sheet as the window system hands it over: to the window, no pop-up taking it first.
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        QTest::keyClick(window.windowHandle(), Qt::Key_Return);
        EXPECT_EQ(outcome, true);
        EXPECT_EQ(sheet(), nullptr);
    }
}

TEST_F(KitDialog, APopoverWhoseOwnButtonBeginsASheetClosesAndOutlivesTheClick)
{
    auto* popover = new PopoverWindow(QSize(240, 120), field);
    // A popover that goes with its closing: it is deleted only once the click that closed it is over.
    popover->setAttribute(Qt::WA_DeleteOnClose);
    auto* action = new QPushButton(QStringLiteral("查看"));
    popover->setContent(action);
    const QPointer<QWidget> alive(popover);
    bool aliveAfterBegin = false;
    QObject::connect(action, &QPushButton::clicked, [&] {
        present(QStringLiteral("授权后，什么时候需要重新打开?"), QStringLiteral("说明"), QStringLiteral("稍后"));
        aliveAfterBegin = alive && !alive->isVisible();
    });
    popover->showBelow(field);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));
    QTest::mouseClick(popover->windowHandle(), Qt::LeftButton, {}, action->mapTo(popover, action->rect().center()));
    EXPECT_TRUE(aliveAfterBegin) << "closed, and still there for the rest of its click";
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    EXPECT_EQ(outcome, false);
}

TEST_F(KitDialog, ASecondSheetWaitingBehindTheFirstLeavesThePopupsOfTheFirstAlone)
{
    present(QStringLiteral("第一个"), QStringLiteral("说明"), QStringLiteral("取消"));
    // A list opened inside the shown sheet, then a second sheet asked for: it waits, and the list stays open.
    auto* combo = new QComboBox(sheet());
    combo->addItems({QStringLiteral("一"), QStringLiteral("二")});
    combo->show();
    combo->showPopup();
    QWidget* list = combo->view()->window();
    ASSERT_TRUE(list->isVisible());
    presentDialog(&window, QStringLiteral("trash"), Palette::bad, QStringLiteral("第二个"), QStringLiteral("说明"),
                  QStringLiteral("好"), ActionButtonKind::danger, QStringLiteral("取消"), {});
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(sheet()->windowTitle(), QStringLiteral("第一个"));
    combo->hidePopup();
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    EXPECT_EQ(sheet()->windowTitle(), QStringLiteral("第二个"));
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    EXPECT_EQ(sheet(), nullptr);
}

TEST_F(KitDialog, AnApplicationModalQuestionClosesThePopupsOfEveryWindow)
{
    QWidget other;
    other.resize(400, 300);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    const QPointer<QWidget> menu = openPopup("menu", &other);
    const QPointer<QWidget> popover = openPopup("popover", &window);
    AlertSpec spec{QStringLiteral("arrow.down.circle"), Palette::signal, QStringLiteral("发现新版本"), QStringLiteral("说明"),
                   {{QStringLiteral("更新"), ActionButtonKind::primary, QKeySequence(Qt::Key_Return)}}};
    const QPointer<QWidget> question = presentApplicationModalAlert(&window, spec, {});
    EXPECT_TRUE(!menu || !menu->isVisible());
    EXPECT_FALSE(popover->isVisible());
    EXPECT_TRUE(question->isVisible());
    question->close();
}

TEST(KitStatusItem, MenuOpensUninstallsAndQuits)
{
    ensureApplication();
    QObject owner;
    std::vector<std::string> calls;
    QSystemTrayIcon* item = makeStatusItem(&owner, {[&] { calls.push_back("show"); }, [&] { calls.push_back("uninstall"); },
                                                    [&] { calls.push_back("quit"); }});
    EXPECT_EQ(item->toolTip(), QStringLiteral("Halvix"));
    EXPECT_FALSE(item->icon().isNull());
    const auto actions = item->contextMenu()->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("打开 Halvix"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("卸载连接并清理…"));
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_EQ(actions[3]->text(), QStringLiteral("退出 Halvix"));
    for (QAction* action : actions)
        EXPECT_TRUE(action->shortcut().isEmpty());
    actions[3]->trigger();
    actions[0]->trigger();
    actions[1]->trigger();
    EXPECT_EQ(calls, (std::vector<std::string>{"quit", "show", "uninstall"}));
}

} // namespace
