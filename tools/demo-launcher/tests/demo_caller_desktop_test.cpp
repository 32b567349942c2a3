// The launcher's demo started on a display by a caller whose screen is of high density or whose desktop is dark or
// light: its launcher opens at the caller's scale (QT_SCALE_FACTOR) and is drawn in the desktop's look, which Qt
// takes here from the KDE desktop's colour scheme in the caller's config folder (kdeglobals).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "LauncherPlaces.h"
#include "Polling.h"
#include "VirtualDisplay.h"
#include "XScreen.h"
#include "kit/KitColor.h"
#include "kit/core/FlightTheme.h"
#include "support/DemoOnDisplay.h"

namespace {

bool xvfbMissing() { return !VirtualDisplay::available(); }

// A place of the title strip with nothing drawn on its ground (FlightTheme::bg1), in the window's coordinates.
constexpr QPoint kTitleStripGround(300, 10);

TEST(DemoOnTheCallersDesktop, AtTheCallersScaleOfTwoTheWindowOpensAtTwiceItsSize) {
  if (xvfbMissing()) GTEST_SKIP() << "Xvfb is missing (scripts/setup installs it)";
  VirtualDisplay display(QSize(2880, 1800));  // a 1440 x 900 screen of twice the density
  XScreen screen(display.name());
  ASSERT_TRUE(display.running() && screen.connected()) << "Xvfb did not start";
  QTemporaryDir folder;
  DemoOnDisplay demo(display.name(), folder.filePath(QStringLiteral("launcher")), {{"QT_SCALE_FACTOR", "2"}},
                     LauncherPlaces::windowSize * 2);
  ASSERT_TRUE(demo.waitUntilShown(screen)) << demo.problem;
  EXPECT_EQ(demo.window.size(), QSize(1840, 1520));
}

TEST(DemoOnTheCallersDesktop, TheLauncherIsDrawnInTheCallersLightOrDarkLook) {
  if (xvfbMissing()) GTEST_SKIP() << "Xvfb is missing (scripts/setup installs it)";
  struct Look {
    const char* what;
    Appearance drawn;
  };
  const Look looks[] = {{"a dark desktop", Appearance::darkAqua}, {"a light desktop", Appearance::aqua}};
  for (const Look& look : looks) {
    SCOPED_TRACE(look.what);
    QTemporaryDir callerHome, folder;
    const auto desktop = kdeCallerDesktop(callerHome.path(), look.drawn);
    ASSERT_TRUE(desktop);
    VirtualDisplay display;
    XScreen screen(display.name());
    ASSERT_TRUE(display.running() && screen.connected()) << "Xvfb did not start";
    DemoOnDisplay demo(display.name(), folder.filePath(QStringLiteral("launcher")), *desktop);
    ASSERT_TRUE(demo.waitUntilShown(screen)) << demo.problem;
    // Once drawn, the ground is the strip's colour in one look or the other; it must be the caller's.
    const QRgb dark = toQColor(FlightTheme::bg1.resolve(Appearance::darkAqua)).rgb();
    const QRgb light = toQColor(FlightTheme::bg1.resolve(Appearance::aqua)).rgb();
    QRgb ground = 0;
    EXPECT_TRUE(pollUntil([&] {
      const QImage pixel = screen.grab(QRect(demo.window.topLeft() + kTitleStripGround, QSize(1, 1)));
      ground = pixel.isNull() ? 0 : pixel.pixel(0, 0) | 0xFF000000u;
      return ground == dark || ground == light;
    })) << "the title strip's ground is " << QColor(ground).name().toStdString();
    EXPECT_EQ(QColor(ground).name().toStdString(),
              QColor(look.drawn == Appearance::darkAqua ? dark : light).name().toStdString());
  }
}

}  // namespace
