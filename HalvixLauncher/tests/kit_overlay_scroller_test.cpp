// The kit's overlay scroller, offscreen on a stepped clock: it takes no room from the content and draws nothing at
// rest; the wheel, the keys and a drag of its handle show it, the pointer over it keeps it, and a second after the
// last of them it fades out and the display clock stops; the wheel over it scrolls its area; Home and End scroll
// the area only where the control with the keyboard has no use for them.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <functional>

#include "KitTestSupport.h"
#include "kit/DisplayLink.h"
#include "kit/OverlayScroller.h"

namespace {

QImage opaque(const QPixmap& pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_RGB32); }

// What the scroller draws over `area`'s content: the area's pixels against its viewport's own.
bool scrollerDrawn(QAbstractScrollArea* area) {
  return opaque(area->grab(area->viewport()->geometry())) != opaque(area->viewport()->grab());
}

void turnWheel(QWidget* over, int notches) {
  const QPointF at(over->width() / 2.0, over->height() / 2.0);
  QWheelEvent wheel(at, over->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(over, &wheel);
}

class OverlayScrollerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ensureApplication(); }

  void SetUp() override {
    window.resize(240, 200);
    area = new QScrollArea(&window);
    area->setGeometry(window.rect());
    area->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    content->setFixedSize(240, 1200);
    button = new QPushButton(QStringLiteral("按钮"), content);
    button->move(10, 10);
    field = new QLineEdit(QStringLiteral("一行字"), content);
    field->move(10, 60);
    area->setWidget(content);
    scroller = useOverlayScroller(area);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    rest();
  }

  QScrollBar* bar() const { return area->verticalScrollBar(); }
  // The clock moves on by `seconds`, then a display frame comes.
  void after(double seconds) {
    clock.advance(seconds);
    DisplayLink::runFrame();
  }
  // Long enough that whatever showed has gone.
  void rest() { after(OverlayScroller::kHold + OverlayScroller::kFade + 5); }

  FakeClock clock;
  ReduceMotionScope motion{false};
  QWidget window;
  QScrollArea* area = nullptr;
  QPushButton* button = nullptr;
  QLineEdit* field = nullptr;
  OverlayScroller* scroller = nullptr;
};

TEST_F(OverlayScrollerTest, AtRestTheContentHasTheWholeWidthAndNothingIsDrawnOverIt) {
  ASSERT_GT(bar()->maximum(), 0) << "the content scrolls";
  EXPECT_FALSE(bar()->isVisible());
  EXPECT_EQ(area->viewport()->width(), area->width());
  EXPECT_FALSE(scrollerDrawn(area));
  EXPECT_EQ(DisplayLink::clockInterval(), 0) << "no clock ticks for a scroller at rest";
}

TEST_F(OverlayScrollerTest, ContentScrollingShowsItForASecondThenItFadesAndTheClockStops) {
  const struct {
    const char* how;
    std::function<void()> scroll;
  } ways[] = {
      {"the wheel over the content", [&] { turnWheel(area->viewport(), 2); }},
      {"the wheel over the scroller", [&] { turnWheel(scroller, 2); }},
      {"Page Down from a button", [&] { button->setFocus(); QTest::keyClick(button, Qt::Key_PageDown); }},
      {"End from a button", [&] { button->setFocus(); QTest::keyClick(button, Qt::Key_End); }},
      {"a press below the handle", [&] { QTest::mouseClick(scroller, Qt::LeftButton, {}, QPoint(6, scroller->height() - 4)); }},
      {"a drag of the handle",
       [&] {
         const QPoint grip = scroller->handleRect().center();
         QTest::mousePress(scroller, Qt::LeftButton, {}, grip);
         QTest::mouseMove(scroller, grip + QPoint(0, 40));
         after(5);
         EXPECT_TRUE(scrollerDrawn(area)) << "held while the handle is held";
         QTest::mouseRelease(scroller, Qt::LeftButton, {}, grip + QPoint(0, 40));
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    bar()->setValue(0);
    rest();
    ASSERT_FALSE(scrollerDrawn(area));
    way.scroll();
    EXPECT_GT(bar()->value(), 0) << "the content scrolled";
    EXPECT_TRUE(scrollerDrawn(area));
    after(OverlayScroller::kHold - 0.1);
    EXPECT_TRUE(scrollerDrawn(area)) << "still shown just before the second is over";
    after(0.1 + OverlayScroller::kFade / 2);
    EXPECT_GT(scroller->opacity(), 0);
    EXPECT_LT(scroller->opacity(), 1) << "fading";
    after(OverlayScroller::kFade / 2 + 0.01);
    EXPECT_FALSE(scrollerDrawn(area));
    EXPECT_EQ(DisplayLink::clockInterval(), 0);
  }
}

TEST_F(OverlayScrollerTest, ThePointerOverItKeepsItShownUntilASecondAfterItLeaves) {
  const QPointF inside(scroller->width() / 2.0, scroller->height() / 2.0);
  QEnterEvent enter(inside, inside, scroller->mapToGlobal(inside));
  QCoreApplication::sendEvent(scroller, &enter);
  after(30);
  EXPECT_TRUE(scrollerDrawn(area));
  EXPECT_EQ(DisplayLink::clockInterval(), 0) << "nothing changes while the pointer stays";
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(scroller, &leave);
  after(OverlayScroller::kHold - 0.1);
  EXPECT_TRUE(scrollerDrawn(area));
  after(0.1 + OverlayScroller::kFade + 0.01);
  EXPECT_FALSE(scrollerDrawn(area));
}

TEST_F(OverlayScrollerTest, ContentThatFitsHasNoScroller) {
  area->widget()->setFixedHeight(100);
  EXPECT_FALSE(scroller->isVisible()) << "nothing to answer the pointer over the content's edge";
  area->widget()->setFixedHeight(1200);
  EXPECT_TRUE(scroller->isVisible());
}

// Home and End go to the control with the keyboard first: a text field moves its cursor, a list its current row;
// a button or a text that can only be read leaves them to the area.
TEST_F(OverlayScrollerTest, HomeAndEndScrollWhereTheControlWithTheKeyboardHasNoUseForThem) {
  auto* list = new QListWidget(&window);
  for (int row = 0; row < 100; ++row) list->addItem(QString::number(row));
  list->setCurrentRow(50);
  auto* text = new QPlainTextEdit(&window);
  text->setReadOnly(true);
  text->setPlainText(QStringLiteral("一行\n").repeated(200));
  const struct {
    const char* control;
    QAbstractScrollArea* scrolled;
    QWidget* keyboard;
    bool scrolls;
    std::function<bool()> ownUse = [] { return true; };
  } cases[] = {
      {"a button", area, button, true},
      {"a text field", area, field, false, [&] { return field->cursorPosition() == field->text().size(); }},
      {"a list", list, list, false, [&] { return list->currentRow() == 99; }},
      {"a text that can only be read", text, text, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control);
    for (QWidget* view : {static_cast<QWidget*>(area), static_cast<QWidget*>(list), static_cast<QWidget*>(text)})
      view->setVisible(view == c.scrolled);
    useOverlayScroller(c.scrolled);
    c.keyboard->setFocus();
    QScrollBar* scrolledBar = c.scrolled->verticalScrollBar();
    const int middle = scrolledBar->maximum() / 2;
    scrolledBar->setValue(middle);
    QTest::keyClick(c.keyboard, Qt::Key_End);
    if (c.scrolls) {
      EXPECT_EQ(scrolledBar->value(), scrolledBar->maximum());
      QTest::keyClick(c.keyboard, Qt::Key_Home);
      EXPECT_EQ(scrolledBar->value(), 0);
    } else {
      EXPECT_TRUE(c.ownUse()) << "the control used End itself";
      if (c.keyboard == field) {
        EXPECT_EQ(scrolledBar->value(), middle);
      }
    }
  }
}

}  // namespace
