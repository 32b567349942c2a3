// The drawn Skills list with its real page, offscreen, from a scripted backend: clicks and keys as a user makes
// them (QTest events at the drawn boxes and titles), what it draws for a chosen row and a checked box, its tool
// tips, and what assistive technology reads and presses.
#include <gtest/gtest.h>
#include "support/QtPrinting.h"

#include <QAccessible>
#include <QJsonArray>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "KitTestSupport.h"
#include "kit/ActionButton.h"
#include "kit/KitColor.h"
#include "kit/core/Palette.h"
#include "library/LibraryList.h"
#include "library/MachineLibraryController.h"
#include "library/core/MachineLibraryCore.h"

namespace {

QJsonObject skill(const char* name, const char* path, const char* source, const char* state = "available") {
  return QJsonObject{{"name", name}, {"path", path}, {"source", source}, {"state", state}};
}

// "Claude" holds a registered entry and a candidate; "Codex" (one source, no sub-heading) three scanned entries.
QJsonObject backend(const QStringList& arguments) {
  if (arguments.contains(QStringLiteral("list"))) {
    return QJsonObject{{"skills", QJsonArray{QJsonObject{{"name", "reg"}, {"path", "/r/reg"}, {"source", "Claude"}, {"available", true}}}}};
  }
  return QJsonObject{{"skills", QJsonArray{skill("skill10", "/c/skill10", "Codex"), skill("skill9", "/c/skill9", "Codex"),
                                           skill("taken", "/c/taken", "Codex", "conflict"),
                                           skill("pdf", "/claude/pdf", "Claude")}}};
}

class LibraryListPage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ensureApplication(); }
  void SetUp() override {
    controller = std::make_unique<MachineLibraryController>(
        [](const QStringList& arguments, CliCompletion completion) { completion(0, backend(arguments), {}); },
        [](int, std::function<void()>) {});
    window.resize(920, 700);
    controller->view()->setParent(&window);
    controller->view()->setGeometry(window.rect());
    window.show();
    QApplication::setActiveWindow(&window);
    controller->activate(QStringLiteral("skill"));
    QCoreApplication::processEvents();
  }
  LibraryList* list() const { return controller->list(); }
  MachineLibraryCore& rules() const { return controller->rules(); }
  int row(const QString& name) const {
    const auto& rows = rules().entries();
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].value("name").toString() == name || rows[i].value("heading").toString() == name) return int(i);
    }
    return -1;
  }
  QStringList shownRows() const {
    QStringList out;
    for (const QJsonObject& r : rules().entries()) out << (r.contains("heading") ? r.value("heading").toString() : "· " + r.value("name").toString());
    return out;
  }
  void click(const QPoint& at) { QTest::mouseClick(list(), Qt::LeftButton, {}, at); }
  Qt::CheckState headingBox(const QString& heading) const { return rules().headingCell(row(heading)).check; }
  void key(int key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
  }
  std::optional<LibraryList::Focus> focus() const { return list()->focusedControl(); }

  QWidget window;
  std::unique_ptr<MachineLibraryController> controller;
};

TEST_F(LibraryListPage, ClicksOpenHeadingsCheckBoxesAndChooseRows) {
  ASSERT_EQ(shownRows(), QStringList({"Claude", "Codex"}));
  // A click on a heading's title opens it, another closes it.
  click(list()->titleRect(row("Codex")).center());
  EXPECT_EQ(shownRows(), QStringList({"Claude", "Codex", "· skill9", "· skill10", "· taken"}));
  EXPECT_EQ(list()->minimumHeight(), LibraryList::margin * 2 + 2 * LibraryList::headingHeight + 3 * LibraryList::entryHeight);

  // The heading's box checks every candidate under it; an entry's box takes one back: the heading is mixed.
  click(list()->checkBoxRect(row("Codex")).center());
  EXPECT_EQ(headingBox("Codex"), Qt::Checked);
  EXPECT_EQ(controller->addSelectedButton()->label(), QStringLiteral("添加已勾选（2）"));
  click(list()->checkBoxRect(row("skill9")).center());
  EXPECT_EQ(headingBox("Codex"), Qt::PartiallyChecked);
  EXPECT_EQ(controller->addSelectedButton()->label(), QStringLiteral("添加已勾选（1）"));
  EXPECT_EQ(rules().selectedRow(), std::nullopt) << "a box click chooses no row";

  // A press elsewhere on an entry row chooses it, also on a box that cannot be used.
  click(list()->checkBoxRect(row("taken")).center());
  EXPECT_EQ(rules().selectedRow(), row("taken"));
  EXPECT_FALSE(controller->removeButton()->isEnabled()) << "a scanned entry cannot be removed";
  click(list()->titleRect(row("Claude")).center());
  click(list()->rowRect(row("reg")).center());
  EXPECT_EQ(rules().selectedRow(), row("reg"));
  EXPECT_TRUE(controller->removeButton()->isEnabled());

  // A press on a title released elsewhere does nothing, as with a button.
  const QStringList before = shownRows();
  QTest::mousePress(list(), Qt::LeftButton, {}, list()->titleRect(row("Codex")).center());
  QTest::mouseRelease(list(), Qt::LeftButton, {}, list()->rowRect(row("skill9")).center());
  EXPECT_EQ(shownRows(), before);

  // Drawn: the chosen row's wash and the checked box in the signal colour.
  window.repaint();
  const QImage image = list()->grab().toImage();
  const QRect chosen = list()->rowRect(row("reg"));
  const QColor wash = image.pixelColor(chosen.right() - 20, chosen.center().y());
  EXPECT_NE(wash, image.pixelColor(chosen.right() - 20, list()->rowRect(row("skill9")).center().y()));
  EXPECT_EQ(image.pixelColor(list()->checkBoxRect(row("skill10")).center() + QPoint(-4, -4)), resolved(list(), Palette::signal));
}

// A person's click is slow enough for the list to draw its press before the release checks the box: the window
// then shows the heading over the entry mixed as well (read from what the window last drew, not a grab that draws
// the list again).
TEST_F(LibraryListPage, ABoxCheckedByAClickRedrawsTheHeadingOverIt) {
  click(list()->titleRect(row("Codex")).center());
  struct Frames : QObject {
    int drawn = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      drawn += event->type() == QEvent::Paint;
      return false;
    }
  } frames;
  list()->installEventFilter(&frames);
  const auto nextFrame = [&] {
    const int before = frames.drawn;
    return QTest::qWaitFor([&] { return frames.drawn > before; });
  };
  const QPoint box = list()->checkBoxRect(row("skill9")).center();
  QTest::mousePress(list(), Qt::LeftButton, {}, box);
  ASSERT_TRUE(nextFrame()) << "the press was never drawn";
  QTest::mouseRelease(list(), Qt::LeftButton, {}, box);
  ASSERT_TRUE(nextFrame()) << "the release was never drawn";
  ASSERT_EQ(headingBox("Codex"), Qt::PartiallyChecked);
  const QImage shown = window.screen()->grabWindow(window.winId()).toImage();
  const auto inkAt = [&](const QString& name) {
    return shown.pixelColor(list()->mapTo(&window, list()->checkBoxRect(row(name)).center() + QPoint(-4, -4)));
  };
  EXPECT_EQ(inkAt("skill9"), resolved(list(), Palette::signal)) << "the entry's box is not drawn checked";
  EXPECT_EQ(inkAt("Codex"), resolved(list(), Palette::signal)) << "the heading's box is not drawn mixed";
}

TEST_F(LibraryListPage, TheScrolledLengthFollowsTheRowsBothWays) {
  // A list taller than its place scrolls; closed again it fits and nothing is left to scroll.
  window.resize(920, 330);
  controller->view()->setGeometry(window.rect());
  QCoreApplication::processEvents();
  auto* scroller = qobject_cast<QScrollArea*>(list()->parentWidget()->parentWidget());
  ASSERT_NE(scroller, nullptr);
  EXPECT_EQ(scroller->verticalScrollBar()->maximum(), 0);
  click(list()->titleRect(row("Codex")).center());
  click(list()->titleRect(row("Claude")).center());
  QCoreApplication::processEvents();
  const int open = list()->minimumHeight();
  EXPECT_EQ(scroller->verticalScrollBar()->maximum(), open - scroller->viewport()->height());
  click(list()->titleRect(row("Claude")).center());
  click(list()->titleRect(row("Codex")).center());
  QCoreApplication::processEvents();
  EXPECT_EQ(list()->height(), scroller->viewport()->height());
  EXPECT_EQ(scroller->verticalScrollBar()->maximum(), 0);
}

TEST_F(LibraryListPage, KeysStepThroughBoxesAndTitlesAndMoveThroughRows) {
  // Tab into the list: the first usable control, the Claude heading's box.
  list()->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(list()->hasFocus());
  EXPECT_EQ(focus(), (LibraryList::Focus{0, LibraryList::Part::box}));
  EXPECT_TRUE(list()->focusShown());
  key(Qt::Key_Tab);
  EXPECT_EQ(focus(), (LibraryList::Focus{0, LibraryList::Part::title}));
  key(Qt::Key_Space);
  EXPECT_EQ(shownRows(), QStringList({"Claude", "· pdf", "· reg", "Codex"}));
  // Tab skips the registered entry's box, which cannot be used.
  key(Qt::Key_Tab);
  EXPECT_EQ(focus(), (LibraryList::Focus{row("pdf"), LibraryList::Part::box}));
  key(Qt::Key_Space);
  EXPECT_EQ(rules().entryCell(row("pdf")).checked, true);
  key(Qt::Key_Tab);
  EXPECT_EQ(focus(), (LibraryList::Focus{row("Codex"), LibraryList::Part::box}));
  key(Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(focus(), (LibraryList::Focus{row("pdf"), LibraryList::Part::box}));

  // Down chooses the next row; Left goes up to its heading; Left again closes it, Right opens it.
  key(Qt::Key_Down);
  EXPECT_EQ(rules().selectedRow(), row("reg"));
  EXPECT_EQ(focus(), (LibraryList::Focus{row("reg"), LibraryList::Part::row}));
  EXPECT_TRUE(controller->removeButton()->isEnabled());
  key(Qt::Key_Left);
  EXPECT_EQ(focus(), (LibraryList::Focus{0, LibraryList::Part::title}));
  key(Qt::Key_Left);
  EXPECT_EQ(shownRows(), QStringList({"Claude", "Codex"}));
  key(Qt::Key_Right);
  EXPECT_EQ(shownRows(), QStringList({"Claude", "· pdf", "· reg", "Codex"}));
  key(Qt::Key_End);
  EXPECT_EQ(focus(), (LibraryList::Focus{row("Codex"), LibraryList::Part::title}));
  key(Qt::Key_Return);
  EXPECT_EQ(shownRows().size(), 7);
  key(Qt::Key_Down);
  EXPECT_EQ(rules().selectedRow(), row("skill9"));

  // Past the last control Tab leaves the list for the page's buttons.
  key(Qt::Key_End);
  key(Qt::Key_Tab);
  EXPECT_FALSE(list()->hasFocus());
  EXPECT_NE(QApplication::focusWidget(), nullptr);
}

TEST_F(LibraryListPage, ToolTipsAndAssistiveNamesComeFromTheRules) {
  click(list()->titleRect(row("Codex")).center());
  EXPECT_EQ(hoverToolTip(list(), list()->rowRect(row("taken")).center()), QStringLiteral("同名来源已添加 · /c/taken"));
  EXPECT_EQ(hoverToolTip(list(), list()->titleRect(row("Codex")).center()), QStringLiteral("Codex"));
  EXPECT_EQ(hoverToolTip(list(), list()->checkBoxRect(row("Codex")).center()), QString()) << "a heading's box has no tip";

  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(list());
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->role(), QAccessible::List);
  EXPECT_EQ(table->text(QAccessible::Name), QStringLiteral("Skills 列表"));
  QStringList names;
  for (int i = 0; i < table->childCount(); ++i) names << table->child(i)->text(QAccessible::Name);
  EXPECT_EQ(names, QStringList({"全选Claude中可添加的项目", "Claude，2 项，已收起", "全选Codex中可添加的项目", "Codex，3 项，已展开",
                                "选择 Skill skill9", "选择 Skill skill10", "选择 Skill taken"}));
  QAccessibleInterface* skill9 = table->child(4);
  EXPECT_EQ(skill9->role(), QAccessible::CheckBox);
  EXPECT_FALSE(skill9->state().checked);
  skill9->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_TRUE(table->child(4)->state().checked);
  EXPECT_TRUE(table->child(2)->state().checkStateMixed);
  EXPECT_TRUE(table->child(6)->state().disabled) << "a conflict cannot be checked";
  table->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(row("pdf"), 1);
}

}  // namespace
