// The application's main menu on a desktop without a menu bar: it opens from the title strip's title, the
// status item's uninstall joins it while no tray shows that item, and its quit key (Ctrl+Q) reaches the quit
// flow from every launcher window: the main window with or without a sheet, the open menu, a guide's tool
// window and the topology preview. Keys go through Qt's own delivery (shortcut override first), as a
// pressed key does; launcher_desktop_xvfb_test presses them on a real X server.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "KitTestSupport.h"
#include "kit/Dialog.h"
#include "kit/SheetHost.h"
#include "kit/core/Palette.h"
#include "shell/MainMenu.h"
#include "shell/ShellViews.h"
#include "support/RecordingAreas.h"

namespace {

using testing_support::LauncherRig;
using testing_support::sandboxFlavour;

class MainMenuTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ensureApplication(); }
};

QStringList itemTexts(const QMenu* menu) {
  QStringList texts;
  for (const QAction* action : menu->actions()) texts << (action->isSeparator() ? QStringLiteral("—") : action->text());
  return texts;
}

QAction* item(const QMenu* menu, const QString& startingWith) {
  for (QAction* action : menu->actions())
    if (action->text().startsWith(startingWith)) return action;
  return nullptr;
}

int quits(const LauncherRig& rig) {
  return int(std::count(rig.record->calls.begin(), rig.record->calls.end(), "requestTermination"));
}

void pressQuitKey(QWidget* at) { QTest::keyClick(at, Qt::Key_Q, Qt::ControlModifier); }

TEST_F(MainMenuTest, TheTitleOpensTheMenuWithUninstallWhileNoTrayShowsTheStatusItem) {
  const struct {
    const char* what;
    LaunchFlavour flavour;
    QStringList items;
  } cases[] = {
      // No tray here (offscreen), so the status item's uninstall is reachable from the window.
      {"release", {}, {"卸载连接并清理…", "—", "退出 Halvix\tCtrl+Q"}},
      // The sandbox client has no status item and no uninstall.
      {"sandbox", sandboxFlavour(), {"退出 Halvix\tCtrl+Q"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LauncherRig rig(c.flavour);
    rig.launcher->applicationDidFinishLaunching();
    // The offscreen screen is 800 points wide: keep the title well inside it, away from its edges.
    rig.launcher->window()->move(0, 0);
    TitleMenuButton* title = rig.launcher->titlebar()->titleButton;
    QTest::mouseClick(title, Qt::LeftButton);
    QMenu* menu = rig.launcher->applicationMenu().menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(itemTexts(menu), c.items);
    // Below the title, centred on it.
    const QRect titleOnScreen(title->mapToGlobal(QPoint(0, 0)), title->size());
    EXPECT_GE(menu->geometry().top(), titleOnScreen.bottom());
    EXPECT_NEAR(menu->geometry().center().x(), titleOnScreen.center().x(), 2);

    rig.record->clear();
    if (QAction* uninstall = item(menu, QStringLiteral("卸载"))) uninstall->trigger();
    item(menu, QStringLiteral("退出 Halvix"))->trigger();
    const std::vector<std::string> expected = c.flavour.sandboxClient
                                                  ? std::vector<std::string>{"requestTermination"}
                                                  : std::vector<std::string>{"uninstallConnection", "requestTermination"};
    EXPECT_EQ(rig.record->only({"uninstallConnection", "requestTermination"}), expected);
  }
}

TEST_F(MainMenuTest, WithTheStatusItemShownTheMenuHoldsOnlyQuit) {
  int quitsAsked = 0, uninstalls = 0;
  MainMenu mainMenu({[&] { ++quitsAsked; }, [&] { ++uninstalls; }});
  QWidget anchor;
  anchor.resize(80, 24);
  anchor.show();
  QMenu* menu = mainMenu.popUp(&anchor, false);
  EXPECT_EQ(itemTexts(menu), QStringList{"退出 Halvix\tCtrl+Q"});
  // A second opening replaces the first menu.
  QMenu* again = mainMenu.popUp(&anchor, true);
  QCoreApplication::processEvents();
  EXPECT_EQ(mainMenu.menu(), again);
  EXPECT_EQ(itemTexts(again).size(), 3);
}

TEST_F(MainMenuTest, CtrlQReachesTheQuitFlowFromEveryLauncherWindow) {
  LauncherRig rig;
  rig.launcher->applicationDidFinishLaunching();
  QWidget* window = rig.launcher->window();
  QCoreApplication::processEvents();

  // The main window without a focused control (as the launch leaves it), then with one.
  pressQuitKey(window);
  EXPECT_EQ(quits(rig), 1);
  auto* field = new QLineEdit(rig.launcher->pageHost());
  field->show();
  field->setFocus();
  pressQuitKey(field);
  EXPECT_EQ(quits(rig), 2);
  EXPECT_TRUE(field->text().isEmpty()) << "the key is the application's, not the field's";

  // A sheet blocks the window's keys but not the application's: behind it and on it.
  presentDialog(window, QStringLiteral("info.circle"), Palette::signal, QStringLiteral("别的对话框"), QString(),
                QStringLiteral("好"), ActionButtonKind::primary, std::nullopt, nullptr);
  QWidget* sheet = SheetHost::attachedSheet(window);
  ASSERT_NE(sheet, nullptr);
  pressQuitKey(field);
  pressQuitKey(sheet);
  EXPECT_EQ(quits(rig), 4);
  EXPECT_EQ(SheetHost::attachedSheet(window), sheet) << "the sheet stays until the quit is answered";
  QTest::keyClick(field, Qt::Key_A);
  EXPECT_TRUE(field->text().isEmpty()) << "other keys still stop at the sheet";

  // The open main menu.
  rig.launcher->openMainMenu();
  pressQuitKey(rig.launcher->applicationMenu().menu());
  EXPECT_EQ(quits(rig), 5);

  // A tool window of its own, as the install and permission guides are.
  QWidget guide(nullptr, Qt::Tool | Qt::FramelessWindowHint);
  guide.resize(200, 100);
  guide.show();
  pressQuitKey(&guide);
  EXPECT_EQ(quits(rig), 6);

  // Holding the keys down repeats the press; one quit is enough.
  QTest::keyPress(window, Qt::Key_Q, Qt::ControlModifier);
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier, QString(), true);
  QApplication::sendEvent(window, &repeat);
  QTest::keyRelease(window, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(quits(rig), 7);
}

TEST_F(MainMenuTest, ThePreviewQuitsWithCtrlQAndEndsWhenItsWindowIsClosed) {
  LaunchFlavour flavour;
  flavour.topologyPreview = true;
  LauncherRig rig(flavour);
  rig.launcher->applicationDidFinishLaunching();
  QWidget* preview = rig.launcher->mainWindow();
  ASSERT_NE(preview, nullptr);
  pressQuitKey(preview);
  EXPECT_EQ(quits(rig), 1);
  // Closing is asked of the lifecycle, which ends the preview.
  preview->close();
  EXPECT_EQ(rig.record->only({"windowShouldClose"}), std::vector<std::string>{"windowShouldClose"});
}

}  // namespace
