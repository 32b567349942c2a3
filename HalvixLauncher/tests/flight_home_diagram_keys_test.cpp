// The diagram of the real flight home page worked by the keyboard alone (offscreen, key events given to the window
// as the window system gives them, the fake relay on 127.0.0.1 answering its diagram scenario): the keyboard enters
// the diagram as Tab gives it, the arrows move among cards and rows, Return and Space open a card (the feed shows
// its "筛选：" notice), select a row and open a group card's menu, the menu key and Shift+F10 open a card's menu, and
// Escape closes everything. Where the keyboard is, the kit's ring is drawn, judged from pixels in both looks.
#include <QApplication>
#include <QMenu>
#include <QTest>

#include "DiagramRelayScenario.h"
#include "FlightHomePageRig.h"
#include "FocusRingPixels.h"
#include "home/FlightFeedPanel.h"
#include "home/FlightHomePage.h"
#include "kit/DisplayLink.h"
#include "kit/KitFocusRing.h"
#include "kit/WrappingLabel.h"
#include "kit/core/Motion.h"
#include "topology/FlightTopology.h"

using namespace flight_home_testing;
using namespace testing_support;

namespace {

class DiagramKeys : public FlightHomePageRig {
 protected:
  static void SetUpTestSuite() {
    FlightHomePageRig::SetUpTestSuite();
    KitFocusRing::install();
  }

  void SetUp() override {
    // Still pictures: what differs between two grabs is the ring alone.
    motionBefore = systemReduceMotion();
    setSystemReduceMotion(true);
    files.writeConfig(QStringLiteral("ws://127.0.0.1:%1/x").arg(relay.port()), QStringLiteral("tok-secret-1"),
                      QStringLiteral("m-studio"));
    page = std::make_unique<FlightHomePage>(pageSetup(&owner));
    page->resize(1100, 700);
    page->show();
    QApplication::setActiveWindow(page.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    clock.advance(1.5);
    page->feedbackTick();
    ASSERT_TRUE(runUntil([&] { return diagram().model().nodes().size() == 7; })) << "the relay's cards never came";
    // Once the events have answered too, the feed's notice gives way to a node filter.
    ASSERT_TRUE(runUntil([&] { return !relay.requests(QStringLiteral("/api/desktop/events")).empty() && notice().isEmpty(); }))
        << notice().toStdString();
  }

  void TearDown() override {
    page.reset();
    setSystemReduceMotion(motionBefore);
  }

  FlightTopology& diagram() { return *page->topology; }

  // A key as the window system gives it: to the focused control, or to the menu that is open.
  void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(page->windowHandle(), Qt::Key(key), modifiers);
    DisplayLink::runFrame();
  }

  StarCursor cursor() {
    const std::optional<StarCursor> at = diagram().keyboardCursor();
    EXPECT_TRUE(at.has_value());
    return at.value_or(StarCursor{});
  }

  // The laid-out card of the left or right column by its place there, top to bottom.
  const StarNode& cardAt(bool left, std::size_t index) {
    std::vector<const StarNode*> column;
    for (const StarNode& node : diagram().nodesDrawn())
      if (node.left == left) column.push_back(&node);
    EXPECT_LT(index, column.size());
    return *column.at(std::min(index, column.size() - 1));
  }

  QRect onPage(const KitRect& r) {
    return QRect(diagram().mapTo(page.get(), QPointF(r.x, r.y).toPoint()), QSizeF(r.width, r.height).toSize());
  }

  // The ring the keyboard draws: the page grabbed with the keyboard in use, against the same grab without.
  NewRing ring() {
    const QImage shown = page->grab().toImage();
    KitFocusRing::setKeyboardInUse(false);
    const QImage hidden = page->grab().toImage();
    KitFocusRing::setKeyboardInUse(true);
    return newRingIn(hidden, shown, shown.rect());
  }

  // Whether the ring goes round `area` (a card or row of the diagram) and nowhere else, in both looks.
  void expectRingRound(KitRect area, const char* what) {
    const QRect expected = onPage(area);
    for (const Appearance look : {Appearance::darkAqua, Appearance::aqua}) {
      SCOPED_TRACE(look == Appearance::aqua ? "light" : "dark");
      AppearanceScope scope(look);
      const NewRing drawn = ring();
      EXPECT_GE(drawn.pixels, 40) << what;
      EXPECT_TRUE(expected.adjusted(-6, -6, 6, 6).contains(drawn.box)) << what << ": the ring strays outside";
      EXPECT_GT(drawn.box.width(), expected.width() * 9 / 10) << what << ": the ring does not go round it";
      EXPECT_GT(drawn.box.height(), expected.height() * 9 / 10) << what << ": the ring does not go round it";
    }
  }

  // The menu the keys opened, waited for as the window system shows it.
  QMenu* openMenu() {
    QMenu* menu = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }))
        << "no menu opened";
    return menu;
  }

  static QStringList titles(const QMenu* menu) {
    QStringList all;
    for (const QAction* action : menu->actions()) all << action->text();
    return all;
  }

  QString notice() {
    DisplayLink::runFrame();
    return page->feed->notice->text();
  }

  bool motionBefore = false;
  FakeRelay relay{quietDiagramScenario()};
  std::unique_ptr<FlightHomePage> page;
};

TEST_F(DiagramKeys, TheArrowsMoveAmongCardsAndRowsAndReturnSpaceAndTheMenuKeysPressThem) {
  KitFocusRing::setKeyboardInUse(true);
  // What Tab does when it reaches the diagram (the window's reading order gives it the keyboard so).
  diagram().setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(diagram().hasFocus());
  DisplayLink::runFrame();
  const StarNode first = cardAt(true, 0);
  EXPECT_EQ(cursor(), (StarCursor{true, first.id, std::nullopt})) << "the keyboard starts on the first client";
  expectRingRound(first.rect, "the first client card");

  // Along the column and across it, and back.
  press(Qt::Key_Down);
  EXPECT_EQ(cursor().cardId, cardAt(true, 1).id);
  expectRingRound(cardAt(true, 1).rect, "the second client card");
  press(Qt::Key_Right);
  EXPECT_FALSE(cursor().left);
  expectRingRound(*starCursorRect(cursor(), diagram().nodesDrawn()), "a machine card");
  press(Qt::Key_Left);
  press(Qt::Key_Up);
  EXPECT_EQ(cursor(), (StarCursor{true, first.id, std::nullopt}));

  // Return opens the card: the feed narrows to it.
  ASSERT_GE(first.childIDs.size(), 2);
  press(Qt::Key_Return);
  EXPECT_EQ(diagram().model().focusedLeft, first.id);
  EXPECT_TRUE(notice().startsWith("筛选：")) << notice().toStdString();
  ASSERT_TRUE(page->selection);
  EXPECT_EQ(page->selection->kind, "account");
  EXPECT_EQ(page->selection->id, first.id);

  // Down goes into its rows; Space selects the second conversation, the card staying open.
  press(Qt::Key_Down);
  press(Qt::Key_Down);
  const StarCursor onRow = cursor();
  EXPECT_EQ(onRow, (StarCursor{true, first.id, first.childIDs[1]}));
  const StarNode open = cardAt(true, 0);
  expectRingRound(starRowRect(open, 1), "the open card's second row");
  press(Qt::Key_Space);
  ASSERT_TRUE(page->selection);
  EXPECT_EQ(page->selection->kind, "conversation");
  EXPECT_EQ(page->selection->id, first.childIDs[1]);
  EXPECT_EQ(notice(), "筛选：" + open.children[1]);
  EXPECT_EQ(diagram().model().focusedLeft, first.id);

  // Down out of the rows to the group card below; Return offers its cards in a menu, opened on its first one, which
  // the next Return opens.
  for (qsizetype row = 1; row < open.childIDs.size(); ++row) press(Qt::Key_Down);
  const StarNode group = cardAt(true, 1);
  ASSERT_TRUE(group.isGroup);
  EXPECT_EQ(cursor(), (StarCursor{true, group.id, std::nullopt}));
  expectRingRound(group.rect, "the group card");
  press(Qt::Key_Return);
  QMenu* members = openMenu();
  ASSERT_TRUE(members);
  EXPECT_EQ(members->actions().size(), group.members.size());
  press(Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }));
  EXPECT_EQ(diagram().model().focusedLeft, group.members[0]);
  EXPECT_EQ(cursor(), (StarCursor{true, group.members[0], std::nullopt})) << "the card opened has the keyboard";
  EXPECT_EQ(page->selection->id, group.members[0]);

  // The menu key opens the card's menu on its first item, which shows the details.
  press(Qt::Key_Menu);
  QMenu* menu = openMenu();
  ASSERT_TRUE(menu);
  EXPECT_EQ(titles(menu), (QStringList{"查看详情", "向上移动", "向下移动"}));
  press(Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !diagram().model().drawer().hidden; })) << "查看详情 showed no details";
  ASSERT_TRUE(diagram().model().selected);
  EXPECT_EQ(diagram().model().selected->id, group.members[0]);

  // Shift+F10 opens the same menu; Escape closes the menu alone, the next Escape everything.
  press(Qt::Key_F10, Qt::ShiftModifier);
  menu = openMenu();
  ASSERT_TRUE(menu);
  EXPECT_EQ(titles(menu), (QStringList{"查看详情", "向上移动", "向下移动"}));
  press(Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }));
  EXPECT_TRUE(diagram().model().focusedLeft);
  press(Qt::Key_Escape);
  EXPECT_FALSE(diagram().model().focusedLeft);
  EXPECT_FALSE(diagram().model().selected);
  EXPECT_TRUE(diagram().model().drawer().hidden);
  EXPECT_TRUE(notice().isEmpty()) << notice().toStdString();
  EXPECT_TRUE(diagram().hasFocus()) << "the keyboard stays in the diagram";
}

TEST_F(DiagramKeys, AClickHidesTheRingAndTheNextKeyGoesOnFromTheCardClicked) {
  diagram().setFocus(Qt::TabFocusReason);
  press(Qt::Key_Down);
  ASSERT_GE(ring().pixels, 40);
  // The client with one conversation, clicked on its name: it opens.
  const auto found = std::find_if(diagram().nodesDrawn().begin(), diagram().nodesDrawn().end(),
                                  [](const StarNode& node) { return node.id == "z"; });
  ASSERT_NE(found, diagram().nodesDrawn().end());
  const StarNode unique = *found;
  ASSERT_EQ(unique.childIDs.size(), 1);
  QTest::mouseClick(&diagram(), Qt::LeftButton, {}, QPointF(unique.rect.x + 40, unique.rect.y + 12).toPoint());
  DisplayLink::runFrame();
  EXPECT_EQ(diagram().model().focusedLeft, "z");
  EXPECT_FALSE(KitFocusRing::keyboardInUse()) << "the click hid the ring";
  const QImage clicked = page->grab().toImage();
  KitFocusRing::setKeyboardInUse(true);
  EXPECT_GE(newRingIn(clicked, page->grab().toImage(), clicked.rect()).pixels, 40) << "the click showed a ring";
  expectRingRound(*starCursorRect(cursor(), diagram().nodesDrawn()), "the card clicked");
  press(Qt::Key_Down);
  EXPECT_EQ(cursor(), (StarCursor{true, "z", unique.childIDs[0]}))
      << "Down went from the card clicked into its row";
}

}  // namespace
