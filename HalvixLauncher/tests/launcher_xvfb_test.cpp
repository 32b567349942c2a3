// The real launcher on a real X server (Xvfb, 1440 x 900, black root): its main window is mapped at the size
// rule's 920 x 760, centred, and shows the shell rather than an empty frame.
#include <gtest/gtest.h>

#include <QImage>
#include <QSet>

#include <filesystem>
#include <thread>

#include "support/ChildProcess.h"
#include "support/TempBundle.h"

namespace {

using namespace testing_support;

// A display number nobody uses yet.
int freeDisplay() {
  for (int display = 140 + getpid() % 200;; ++display) {
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(display)) &&
        !std::filesystem::exists("/tmp/.X" + std::to_string(display) + "-lock"))
      return display;
  }
}

// The bounding box of the pixels that are not the black root window.
QRect drawnArea(const QImage& image) {
  QRect box;
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if ((line[x] & 0xFFFFFF) != 0) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

TEST(LauncherOnXvfb, MainWindowIsMappedAtTheRuleSizeAndShowsTheShell) {
  if (!std::filesystem::exists("/usr/bin/Xvfb") || !std::filesystem::exists("/usr/bin/import"))
    GTEST_SKIP() << "Xvfb or ImageMagick's import is missing (scripts/setup installs both)";
  TempBundle bundle;
  bundle.writeScenario({});
  const std::string display = ":" + std::to_string(freeDisplay());
  ChildProcess server({"/usr/bin/Xvfb", display, "-screen", "0", "1440x900x24", "-br", "-nolisten", "tcp"});
  const std::string socket = "/tmp/.X11-unix/X" + display.substr(1);
  for (int i = 0; i < 200 && !std::filesystem::exists(socket); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(std::filesystem::exists(socket)) << "Xvfb did not start";

  ChildProcess launcher({bundle.launcher().string()},
                        bundle.env({{"DISPLAY", display}, {"QT_QPA_PLATFORM", "xcb"}, {"XDG_RUNTIME_DIR", bundle.tmp().string()}}));
  const std::string shot = (bundle.scratch() / "screen.png").string();
  QImage image;
  QRect area;
  // Poll the screen until the window is drawn (a loaded machine may take a while).
  for (int attempt = 0; attempt < 60; ++attempt) {
    ASSERT_TRUE(launcher.stillRunningAfter(std::chrono::milliseconds(500))) << "the launcher ended";
    const ProcessResult grab = runProcess({"/usr/bin/import", "-display", display, "-window", "root", shot});
    if (grab.status != 0 || !image.load(QString::fromStdString(shot))) continue;
    image = image.convertToFormat(QImage::Format_RGB32);
    area = drawnArea(image);
    if (area.size() == QSize(920, 760)) break;
  }
  EXPECT_EQ(area, QRect((1440 - 920) / 2, (900 - 760) / 2, 920, 760));
  // Not an empty frame: the title strip, the sidebar's texts and the page draw many different colours.
  QSet<QRgb> colours;
  for (int y = area.top(); y <= area.bottom(); y += 2) {
    for (int x = area.left(); x <= area.right(); x += 2) colours.insert(image.pixel(x, y));
  }
  EXPECT_GT(colours.size(), 30);
  launcher.finish(std::chrono::milliseconds(0));
  server.finish(std::chrono::milliseconds(0));
}

}  // namespace
