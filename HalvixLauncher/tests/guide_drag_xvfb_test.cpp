// Real drags from the two floating guides on an X server (Xvfb, pointer moved through XTEST): QDrag::exec runs its
// own event loop, and what that loop runs may close or replace the guide the drag started in. The guide is hidden
// at once, outlives the drag and its end handling, and goes afterwards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "KitTestSupport.h"
#include "kit/KitDrag.h"
#include "settings/ChromeExtensionInstallGuide.h"
#include "settings/PermissionGuides.h"

#include "VirtualDisplay.h"
#include "XScreen.h"

#include <cstdlib>

namespace {

// One X server and one application on it for the whole program (Qt allows one application per process).
class GuideDrags : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!VirtualDisplay::available()) return;
    server = new VirtualDisplay;
    screen = new XScreen(server->name());
    setenv("DISPLAY", server->name().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    ensurePrivateRuntimeDirectory();
    static int argc = 1;
    static char name[] = "guide-drag-test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
  void SetUp() override {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is missing (scripts/setup installs it)";
    ASSERT_TRUE(server->running() && screen->connected()) << "Xvfb did not start";
  }

  // Presses on `tile`, moves until the drag runs, runs `duringDrag` inside the drag's own loop, then lets go.
  // Returns whether the drag ran and `duringDrag` was reached.
  static bool dragFrom(QWidget* tile, const std::function<void()>& duringDrag) {
    const QPoint start = tile->mapToGlobal(tile->rect().center());
    bool reached = false;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      // Only the drag's own loop sees it running: the test's code waits outside that loop.
      if (reached || !kitDragRunning(tile)) return;
      reached = true;
      duringDrag();
      screen->releaseButton(start + QPoint(-40, -200));
    });
    watch.start();
    screen->pressButton(start);
    screen->movePointer(start + QPoint(6, -6));
    screen->movePointer(start + QPoint(20, -60));
    const bool ended = QTest::qWaitFor([&] { return reached; }, 20000);
    watch.stop();
    return ended;
  }

  static VirtualDisplay* server;
  static XScreen* screen;
};

VirtualDisplay* GuideDrags::server = nullptr;
XScreen* GuideDrags::screen = nullptr;

TEST_F(GuideDrags, APermissionGuideClosedDuringItsDragGoesOnceTheDragEnded) {
  QPointer<PermissionDragGuide> guide =
      new PermissionDragGuide(QStringLiteral("/Applications/Halvix.app"), PermissionGuideMode::drag, QStringLiteral("辅助功能"),
                              [] { return std::optional<GuideRect>(); });
  guide->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(guide));
  PermissionAppDragView* tile = guide->dragView();
  bool endSeen = false, aliveAtEnd = false;
  const auto original = tile->onDragEnd;
  tile->onDragEnd = [&, original, guide](bool accepted, double x, double y) {
    endSeen = true;
    aliveAtEnd = !guide.isNull();
    original(accepted, x, y);
  };
  bool hiddenDuringDrag = false, aliveDuringDrag = false;
  ASSERT_TRUE(dragFrom(tile, [&] {
    // What the permission section does when a monitor tick sees the grant.
    guide->closeGuide();
    deleteOutsideDrags(guide);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    aliveDuringDrag = !guide.isNull();
    hiddenDuringDrag = guide && !guide->isVisible();
  }));
  ASSERT_TRUE(QTest::qWaitFor([&] { return endSeen; }, 20000)) << "the drag never ended";
  EXPECT_TRUE(aliveDuringDrag);
  EXPECT_TRUE(hiddenDuringDrag);
  EXPECT_TRUE(aliveAtEnd) << "the tile's end handling ran on a live guide";
  EXPECT_TRUE(QTest::qWaitFor([&] { return guide.isNull(); }, 5000)) << "the guide went after the drag";
}

TEST_F(GuideDrags, AnInstallGuideReplacedDuringItsDragGoesOnceTheDragEnded) {
  InstallGuideSeams seams;
  seams.chromePid = [] { return std::optional<int>(); };
  seams.windows = [] { return std::optional<std::vector<ListedWindow>>(); };
  seams.screens = [] { return std::vector<GuideScreen>(); };
  seams.reveal = [](const QString&) { return true; };
  QPointer<ChromeExtensionInstallGuide> first = new ChromeExtensionInstallGuide(QStringLiteral("/tmp"), seams);
  first->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(first));
  QPointer<ChromeExtensionInstallGuide> second;
  bool firstAliveDuringDrag = false;
  ASSERT_TRUE(dragFrom(first->dragView(), [&] {
    // A second "prepare-install" reply: the old guide is dropped, the new one shown.
    deleteOutsideDrags(first);
    second = new ChromeExtensionInstallGuide(QStringLiteral("/tmp"), seams);
    second->show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    firstAliveDuringDrag = !first.isNull() && !first->isVisible();
  }));
  EXPECT_TRUE(firstAliveDuringDrag);
  EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 20000)) << "the replaced guide went after the drag";
  ASSERT_FALSE(second.isNull());
  EXPECT_TRUE(second->isVisible());
  EXPECT_FALSE(second->dragView()->dragging());
  delete second;
}

}  // namespace
