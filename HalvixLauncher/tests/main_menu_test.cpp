// The application's main menu.
#include "shell/MainMenu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>

TEST(MainMenu, HalvixMenuHoldsOnlyTheQuitItem) {
  int argc = 1;
  char name[] = "main_menu_test";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  int terminations = 0;
  const auto menuBar = buildMainMenu([&] { ++terminations; });

  ASSERT_EQ(menuBar->actions().size(), 1);
  QMenu* appMenu = menuBar->actions().front()->menu();
  ASSERT_NE(appMenu, nullptr);
  EXPECT_EQ(appMenu->title(), "Halvix");
  ASSERT_EQ(appMenu->actions().size(), 1);
  QAction* quit = appMenu->actions().front();
  EXPECT_EQ(quit->text(), "退出 Halvix");
  EXPECT_EQ(quit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));

  quit->trigger();
  EXPECT_EQ(terminations, 1) << "the item asks to terminate through the quit flow";
}
