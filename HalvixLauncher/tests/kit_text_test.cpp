// The kit's text that comes from outside: tool tips that show any text literally, and labels whose facts the
// user can select and copy with the mouse and the keyboard while they wrap and measure like the plain label.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include "KitTestSupport.h"
#include "kit/KitFont.h"
#include "kit/PlainToolTip.h"
#include "kit/SelectableLabel.h"
#include "kit/WrappingLabel.h"
#include "kit/core/LiteralText.h"

namespace {

class KitText : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }
};

TEST_F(KitText, PlainToolTipsShowEveryTextAsWritten)
{
    const QString cases[] = {
        QStringLiteral(R"(<h1 style="color:red">ACCT</h1>)"),
        QStringLiteral(R"(<img src="/tmp/secret.png">)"),
        QStringLiteral("R&D · Tom & Jerry"),
        QStringLiteral("&lt;b&gt; stays as typed"),
        QStringLiteral("a\n<b>second line</b>"),
        QStringLiteral("  two  spaces   kept "),
        QStringLiteral("路径：/Users/lin/<notes>/"),
        QStringLiteral("plain"),
    };
    for (const QString& text : cases) {
        const QString markup = plainTooltipMarkup(text);
        EXPECT_TRUE(Qt::mightBeRichText(markup)) << text.toStdString();
        EXPECT_EQ(shownToolTip(markup), text) << text.toStdString();
        EXPECT_FALSE(markup.contains(QStringLiteral("<img"))) << text.toStdString();
    }
    EXPECT_EQ(plainTooltipMarkup(QString()), QString());

    // On a view, as the pointer asks for it; an empty text shows no tip.
    QWidget view;
    view.resize(100, 40);
    setPlainToolTip(&view, cases[0]);
    EXPECT_EQ(hoverToolTip(&view, {10, 10}), cases[0]);
    // Its lines stay whole, as in a plain tip: one line here (Qt folds a short rich tip into a narrow block).
    QLabel* tip = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("qtooltip_label") && widget->isVisible())
            tip = qobject_cast<QLabel*>(widget);
    }
    ASSERT_NE(tip, nullptr);
    EXPECT_LT(tip->sizeHint().height(), 2 * tip->fontMetrics().lineSpacing());
    setPlainToolTip(&view, QString());
    EXPECT_EQ(hoverToolTip(&view, {10, 10}), QString());
}

struct Shown {
    Shown(const QString& text, int width = 240)
        : label(text)
    {
        label.setFont(kitFont(12, KitWeight::regular));
        label.resize(width, label.heightForWidth(width));
        label.show();
        QApplication::setActiveWindow(&label);
    }
    QPoint at(int position) const
    {
        // The left edge of the character at `position` on the first line.
        for (int x = 0; x < label.width(); ++x) {
            if (label.positionAt(QPointF(x, 5)) >= position)
                return {x, 5};
        }
        return {label.width() - 1, 5};
    }
    SelectableLabel label;
};

TEST_F(KitText, SelectableLabelWrapsAndMeasuresLikeTheWrappingLabel)
{
    const QString text = QStringLiteral("Halvix 会话 ID：sess-7f3a-2b91-4c0d-a1e2-99b8c0ffee12\n最近操作：2026-03-10 15:00 · 18 条记录");
    WrappingLabel plain(text);
    SelectableLabel selectable(text);
    for (auto* label : {static_cast<WrappingLabel*>(&plain), static_cast<WrappingLabel*>(&selectable)})
        label->setFont(kitFont(12, KitWeight::regular));
    for (int width : {80, 160, 320, 900}) {
        EXPECT_EQ(selectable.heightForWidth(width), plain.heightForWidth(width)) << width;
        EXPECT_EQ(selectable.paragraphTops(width), plain.paragraphTops(width)) << width;
    }
    EXPECT_EQ(selectable.sizeHint(), plain.sizeHint());
    // Unselected, both draw the same pixels.
    plain.resize(200, plain.heightForWidth(200));
    selectable.resize(200, selectable.heightForWidth(200));
    EXPECT_EQ(renderView(&selectable), renderView(&plain));
}

TEST_F(KitText, DraggingSelectsAndCtrlCCopies)
{
    Shown shown(QStringLiteral("会话 ID：sess-7f3a"));
    SelectableLabel& label = shown.label;
    const int idStart = int(label.text().indexOf(QStringLiteral("sess")));
    QTest::mousePress(&label, Qt::LeftButton, {}, shown.at(idStart));
    QTest::mouseMove(&label, QPoint(label.width() - 1, 5));
    QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(label.width() - 1, 5));
    EXPECT_EQ(label.selectedText(), QStringLiteral("sess-7f3a"));
    EXPECT_TRUE(label.hasFocus());
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(&label, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("sess-7f3a"));

    // Shift with the arrows moves the selection's end; a plain arrow drops the selection.
    QTest::keyClick(&label, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(label.selectedText(), QStringLiteral("sess-7f3"));
    QTest::keyClick(&label, Qt::Key_Left);
    EXPECT_FALSE(label.hasSelection());

    // Ctrl+A takes the whole text; a new text drops any selection.
    QTest::keyClick(&label, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(label.selectedText(), label.text());
    label.setText(QStringLiteral("会话 ID：other"));
    EXPECT_FALSE(label.hasSelection());
    QTest::keyClick(&label, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("sess-7f3a"));
}

TEST_F(KitText, DoubleClickSelectsAWordAndTabSelectsAll)
{
    QWidget window;
    auto* before = new QWidget(&window);
    before->setFocusPolicy(Qt::StrongFocus);
    auto* label = new SelectableLabel(QStringLiteral("机器：Studio · mac-0042\n账户标识：lin"), &window);
    label->setFont(kitFont(12, KitWeight::regular));
    label->setGeometry(0, 30, 300, label->heightForWidth(300));
    window.resize(300, 120);
    window.show();
    QApplication::setActiveWindow(&window);
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(label->hasFocus());
    EXPECT_EQ(label->selectedText(), label->text());

    // The word under the pointer on the second line.
    const int y = int(label->paragraphTops(300).at(1)) + 6;
    int x = 0;
    while (x < 300 && label->positionAt(QPointF(x, y)) < label->text().indexOf(QStringLiteral("lin")) + 1)
        ++x;
    QTest::mouseDClick(label, Qt::LeftButton, {}, QPoint(x, y));
    EXPECT_EQ(label->selectedText(), QStringLiteral("lin"));

    // Leaving it drops the selection.
    before->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(label->hasSelection());
}

TEST_F(KitText, ContextMenuOffersCopyAndSelectAll)
{
    Shown shown(QStringLiteral("/Users/lin/code/halvix-web"));
    SelectableLabel& label = shown.label;
    label.setSelection(7, 3);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), label.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&label, &event);
    auto* menu = label.findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("复制"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("全选"));
    actions[0]->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("lin"));
    menu->close();
}

} // namespace
