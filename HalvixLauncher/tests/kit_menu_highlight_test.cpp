// Menus and a drop-down's list opened from a button, by Space (keys) and by a click: opened by keys, the item one
// Return chooses is highlighted as the menu shows, and that one Return chooses it; opened by a click, nothing is.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "KitTestSupport.h"
#include "kit/KitFocusRing.h"

namespace {

struct Item {
  const char* title;
  bool enabled = true;
  bool checkable = false;
  bool checked = false;
};

struct MenuCase {
  const char* name;
  std::vector<Item> items;
  // The item highlighted when keys open the menu.
  const char* forKeys;
};

void PrintTo(const MenuCase& menuCase, std::ostream* out) { *out << menuCase.name; }

const MenuCase kMenus[] = {
    {"a plain menu", {{"查看详情"}, {"向上移动"}, {"向下移动"}}, "查看详情"},
    {"a menu whose title line is disabled", {{"Lin Wei", false}, {"退出本账号…"}}, "退出本账号…"},
    {"a choice", {{"自动", true, true}, {"放在右侧", true, true, true}, {"放在底部", true, true}}, "放在右侧"},
    {"check boxes with several checked", {{"日志", true, true, true}, {"截图", true, true, true}}, "日志"},
    {"a choice whose checked item is disabled", {{"自动", true, true}, {"放在右侧", false, true, true}}, "自动"},
};

class MenuHighlight : public ::testing::TestWithParam<MenuCase> {
 protected:
  static void SetUpTestSuite() {
    ensureApplication();
    KitFocusRing::install();
  }
  void SetUp() override {
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(&opener);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  // Opens by Space with the keyboard on the opener, or by a click on it.
  void open(bool byKeys) {
    if (byKeys) {
      opener.setFocus(Qt::TabFocusReason);
      QTest::keyClick(&opener, Qt::Key_Space);
    } else {
      QTest::mouseClick(&opener, Qt::LeftButton);
    }
  }

  QWidget window;
  QPushButton opener{QStringLiteral("打开")};
};

TEST_P(MenuHighlight, KeysHighlightTheItemOneReturnChoosesAndAClickNone) {
  QMenu menu;
  for (const Item& item : GetParam().items) {
    QAction* action = menu.addAction(QString::fromUtf8(item.title));
    action->setEnabled(item.enabled);
    action->setCheckable(item.checkable);
    action->setChecked(item.checked);
  }
  QObject::connect(&opener, &QPushButton::clicked, [&] { menu.popup(opener.mapToGlobal(QPoint(0, opener.height()))); });
  const QAction* chosen = nullptr;
  QObject::connect(&menu, &QMenu::triggered, [&](QAction* action) { chosen = action; });

  open(false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }));
  EXPECT_EQ(menu.activeAction(), nullptr) << "a click highlighted " << menu.activeAction()->text().toStdString();
  menu.close();

  open(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }));
  ASSERT_NE(menu.activeAction(), nullptr) << "keys highlighted nothing";
  EXPECT_EQ(menu.activeAction()->text().toStdString(), GetParam().forKeys);
  QTest::keyClick(&menu, Qt::Key_Return);
  ASSERT_NE(chosen, nullptr) << "one Return chose nothing";
  EXPECT_EQ(chosen->text().toStdString(), GetParam().forKeys);
}

INSTANTIATE_TEST_SUITE_P(Kit, MenuHighlight, ::testing::ValuesIn(kMenus));

// A drop-down's list is a choice: keys open it on the chosen row, which one Return keeps; a click highlights no row.
TEST(DropDownHighlight, KeysOpenOnTheChosenRowAndAClickOnNone) {
  ensureApplication();
  KitFocusRing::install();
  QWidget window;
  auto* dropDown = new QComboBox(&window);
  dropDown->addItems({QStringLiteral("filesystem"), QStringLiteral("github"), QStringLiteral("postgres")});
  dropDown->setCurrentIndex(1);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  const auto highlighted = [&] { return dropDown->view()->selectionModel()->hasSelection() ? dropDown->view()->currentIndex().row() : -1; };

  QTest::mouseClick(dropDown, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return dropDown->view()->isVisible(); }));
  EXPECT_EQ(highlighted(), -1) << "a click highlighted a row";
  dropDown->hidePopup();

  dropDown->setFocus(Qt::TabFocusReason);
  QTest::keyClick(dropDown, Qt::Key_Space);
  ASSERT_TRUE(QTest::qWaitFor([&] { return dropDown->view()->isVisible(); }));
  EXPECT_EQ(highlighted(), 1);
  QTest::keyClick(dropDown->view(), Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !dropDown->view()->isVisible(); }));
  EXPECT_EQ(dropDown->currentIndex(), 1);
}

}  // namespace
