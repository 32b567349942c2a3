// The readiness popover of 这台 Mac belongs to its page: on the real delegate (offscreen, the fake backend
// answering), whatever turns that page away closes the popover, and the keyboard goes to the page now in sight as
// it does when that page is opened from the sidebar. The page is turned from the popover's own row title, by keys
// (Tab to it, Space) and by a click, and from outside the popover while it is open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonArray>
#include <QTest>

#include <functional>

#include "KitTestSupport.h"
#include "home/FlightChecksPopover.h"
#include "home/FlightHomeController.h"
#include "home/FlightHomePage.h"
#include "home/FlightReadinessRow.h"
#include "kit/KitFocusRing.h"
#include "shell/HalvixLauncher.h"
#include "shell/ShellWindow.h"
#include "support/BundleLauncher.h"
#include "support/InsideBundle.h"
#include "support/TempBundle.h"

using namespace testing_support;

namespace {

const char kScratchVariable[] = "HALVIX_POPOVER_PAGE_TURN_SCRATCH";

TempBundle& bundle() { return adoptedBundle(kScratchVariable); }

// Paired, the background running with both capabilities on, redaction on; a scanned skill for the Skills page.
QJsonArray machine() {
  return {
      prefixed({"pairing-account"}, R"({"status":"PAIRED","account":{"displayName":"Lin"}})"),
      prefixed({"app-control", "--action", "status"},
               R"({"running":true,"desktopEnabled":true,"commandsEnabled":true,"toolPrivacySupported":true,"toolPrivacyActive":true})"),
      prefixed({"machine-library", "--action", "list"}, "{}"),
      prefixed({"machine-library", "--action", "scan"},
               R"({"skills":[{"name":"alpha","path":"/s/alpha","source":"Codex","state":"available"}],"mcpServers":[]})"),
  };
}

class PopoverPageTurn : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ensureApplication();
    KitFocusRing::install();
  }

  void SetUp() override {
    delegate = launchInActiveWindow(bundleLauncherEnvironment(bundle(), machine()));
    window = delegate->window();
    ASSERT_TRUE(pairingCardGone(*delegate));
    delegate->openDevice();
    ASSERT_TRUE(QTest::qWaitFor([&] { return home().checkButton->isVisible(); }, 30000));
  }

  FlightHomePage& home() { return *static_cast<FlightHomeController&>(delegate->flightHomeArea()).page(); }
  FlightChecksPopover& popover() { return *home().checkPopover; }
  QWidget* shownPage() const { return window->tabRegions().last(); }
  QWidget* privacyTitle() { return popover().row(QStringLiteral("privacy"))->findChild<QAbstractButton*>(); }

  // A key as the window system gives it: to the window that has the keyboard (the popover while it is open).
  static void press(int key) {
    QWidget* focus = QApplication::focusWidget();
    QWidget* target = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : focus ? focus->window() : nullptr;
    ASSERT_NE(target, nullptr) << "the keyboard is nowhere";
    QTest::keyClick(target->windowHandle(), Qt::Key(key));
  }
  // Tab until `control` has the keyboard; false when a round never reaches it.
  static bool tabTo(QWidget* control) {
    for (int presses = 0; presses < 80 && QApplication::focusWidget() != control; ++presses) press(Qt::Key_Tab);
    return QApplication::focusWidget() == control;
  }

  // The popover shown and made the active window (the offscreen window system does that some time after it shows;
  // a click that closes the popover before then would leave the keyboard to a late activation of a hidden window).
  bool popoverShown() {
    return QTest::qWaitFor([&] { return popover().isVisible() && QGuiApplication::focusWindow() == popover().windowHandle(); });
  }

  // The popover opened from its button by keys, as a keyboard user opens it.
  void openPopoverByKeys() {
    window->focusShownPage();
    ASSERT_TRUE(tabTo(home().checkButton)) << "Tab never reached the check button";
    press(Qt::Key_Space);
    ASSERT_TRUE(popoverShown()) << "Space did not open the popover";
  }

  // After the page turned: the popover is gone, the page in sight holds the keyboard, and the next Tab puts the
  // ring on a control of that page.
  void expectKeyboardOnNewPage(QWidget* page) {
    EXPECT_EQ(shownPage(), page);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popover().isVisible(); })) << "the popover stays over the new page";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "the keyboard is on nothing";
    EXPECT_TRUE(focus == page || page->isAncestorOf(focus))
        << "the keyboard is on " << focus->metaObject()->className() << " \"" << focus->accessibleName().toStdString() << "\"";
    press(Qt::Key_Tab);
    focus = QApplication::focusWidget();

    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(page->isAncestorOf(focus)) << "Tab went to " << focus->metaObject()->className() << " \""
                                           << focus->accessibleName().toStdString() << "\"";
    EXPECT_TRUE(KitFocusRing::shown(focus)) << "no ring after Tab";
  }

  std::unique_ptr<HalvixLauncher> delegate;
  ShellWindow* window = nullptr;
};

TEST_F(PopoverPageTurn, TheRowTitlePressedBySpaceTurnsThePageClosesThePopoverAndTheKeyboardFollows) {
  openPopoverByKeys();
  ASSERT_NE(privacyTitle(), nullptr);
  ASSERT_TRUE(tabTo(privacyTitle())) << "Tab never reached the redaction row's title";
  press(Qt::Key_Space);
  expectKeyboardOnNewPage(delegate->privacyPage());
}

TEST_F(PopoverPageTurn, TheRowTitleClickedTurnsThePageClosesThePopoverAndTheKeyboardFollows) {
  home().checkButton->click();
  ASSERT_TRUE(popoverShown());
  ASSERT_NE(privacyTitle(), nullptr);
  QTest::mouseClick(privacyTitle(), Qt::LeftButton, {}, privacyTitle()->rect().center());
  expectKeyboardOnNewPage(delegate->privacyPage());
}

// Another page brought into sight while the popover is open (a shortcut, a call to open it): the popover goes
// with its page, also the settings page that shares the device page's host.
TEST_F(PopoverPageTurn, AnyPageTurnedWhileThePopoverIsOpenClosesIt) {
  struct Turn {
    const char* name;
    std::function<void(HalvixLauncher&)> open;
  };
  const Turn turns[] = {
      {"Skills", [](HalvixLauncher& d) { d.openSkills(); }},
      {"设置", [](HalvixLauncher& d) { d.openShellSettings(); }},
      {"会话历史", [](HalvixLauncher& d) { d.openHistory(); }},
  };
  for (const Turn& turn : turns) {
    SCOPED_TRACE(turn.name);
    delegate->openDevice();
    ASSERT_TRUE(QTest::qWaitFor([&] { return home().checkButton->isVisible(); }));
    openPopoverByKeys();
    turn.open(*delegate);
    ASSERT_NE(shownPage(), delegate->flightHomeView());
    expectKeyboardOnNewPage(shownPage());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = rerunInsideBundle(argc, argv, kScratchVariable, "popover_page_turn_test")) return *status;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
