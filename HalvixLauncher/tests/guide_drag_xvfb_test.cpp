// Real drags from the two floating guides on an X server (Xvfb, pointer moved through XTEST): QDrag::exec runs its
// own event loop, and what that loop runs may close or replace the guide the drag started in. The guide is hidden
// at once, outlives the drag and its end handling, and goes afterwards. The image a drag shows is the icon alone,
// even where no compositing manager runs.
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

// An install guide's desktop without Chrome: a drop reports nothing, revealing the folder works.
InstallGuideSeams noChrome() {
  InstallGuideSeams seams;
  seams.chromePid = [] { return std::optional<int>(); };
  seams.windows = [] { return std::optional<std::vector<ListedWindow>>(); };
  seams.screens = [] { return std::vector<GuideScreen>(); };
  seams.reveal = [](const QString&) { return true; };
  return seams;
}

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
  const InstallGuideSeams seams = noChrome();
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

TEST_F(GuideDrags, TheInstallTileDragsTheFolderIconAloneWithNothingAroundIt) {
  // The folder has no icon of its own: the drag shows the folder's icon, whose corners are transparent.
  const InstallGuideSeams seams = noChrome();
  auto guide = std::make_unique<ChromeExtensionInstallGuide>(QStringLiteral("/tmp"), seams);
  guide->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(guide.get()));
  const QImage icon = guide->dragView()->icon().toImage();
  ASSERT_EQ(icon.pixelColor(0, 0).alpha(), 0) << "an icon without transparent corners proves nothing here";

  // During the drag: the window that shows the image under the pointer, and what the screen shows there.
  QImage shown;
  QRect frame;
  // Well above the guide, over the bare root window.
  const QPoint over = guide->dragView()->mapToGlobal(guide->dragView()->rect().center()) + QPoint(0, -300);
  ASSERT_TRUE(dragFrom(guide->dragView(), [&] {
    screen->movePointer(over);
    // Found and painted: its middle is the icon.
    const bool painted = QTest::qWaitFor([&] {
      for (const XWindow& window : screen->windows()) {
        if (window.mapped && window.popup && window.frame.contains(over) && window.frame.width() <= 64) frame = window.frame;
      }
      if (!frame.isValid()) return false;
      shown = screen->grab(frame);
      return !shown.isNull() && shown.pixelColor(shown.rect().center()) != QColor(Qt::black);
    }, 5000);
    if (!painted) shown = QImage();
  }));
  ASSERT_TRUE(frame.isValid()) << "no drag image window under the pointer";
  ASSERT_FALSE(shown.isNull());
  // The root window is black and nothing else lies there: where the icon is transparent the screen stays black,
  // so a square of any colour around the icon shows in the corners.
  for (const QPoint corner : {QPoint(0, 0), QPoint(shown.width() - 1, 0), QPoint(0, shown.height() - 1),
                              QPoint(shown.width() - 1, shown.height() - 1)}) {
    EXPECT_EQ(shown.pixelColor(corner), QColor(Qt::black)) << "corner " << corner.x() << "," << corner.y();
  }
  // And the icon itself shows.
  int lit = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      lit += shown.pixelColor(x, y) != QColor(Qt::black);
  EXPECT_GT(lit, shown.width() * shown.height() / 4);
}

}  // namespace
