// The extension install guide as a user meets it: its panel and tile, the drop reported only over Chrome (the
// drag's end is called directly, as the window system would), and its links.
#include <gtest/gtest.h>
#include "platform/screens.hpp"
#include "support/QtPrinting.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QDir>
#include <QTemporaryDir>

#include "KitTestSupport.h"
#include "kit/WrappingLabel.h"
#include "settings/ChromeExtensionInstallGuide.h"


namespace {

InstallGuideSeams chromeAt(std::vector<ListedWindow> windows, QStringList* revealed = nullptr) {
  InstallGuideSeams seams;
  seams.chromePid = [] { return std::optional<int>(42); };
  seams.windows = [windows] { return std::optional(windows); };
  seams.screens = [] { return std::vector<GuideScreen>{{{0, 0, 1440, 900}, {0, 0, 1440, 875}}}; };
  seams.reveal = [revealed](const QString& path) {
    if (revealed) *revealed << path;
    return true;
  };
  return seams;
}

class InstallGuide : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ensureApplication(); }
  QTemporaryDir folder;
};

TEST_F(InstallGuide, PanelTileAndIcon) {
  ChromeExtensionInstallGuide guide(folder.path(), chromeAt({}));
  EXPECT_EQ(guide.size(), QSize(540, 130));
  EXPECT_TRUE(guide.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(guide.windowFlags() & Qt::WindowDoesNotAcceptFocus);
  EXPECT_TRUE(guide.testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_EQ(guide.dragView()->size(), QSize(166, 64));
  EXPECT_EQ(guide.detail()->text(), "开启开发者模式并拖入左侧扩展；已安装时可查看连接详情。");
  EXPECT_FALSE(guide.dragView()->usesExtensionIcon());
  EXPECT_FALSE(guide.dragView()->icon().isNull()) << "the folder's icon stands in";

  QDir(folder.path()).mkpath("icons");
  QImage icon(128, 128, QImage::Format_ARGB32);
  icon.fill(Qt::red);
  ASSERT_TRUE(icon.save(folder.filePath("icons/128.png")));
  ChromeExtensionDragView withIcon(folder.path());
  EXPECT_TRUE(withIcon.usesExtensionIcon());

  // Near the bottom of the main screen's visible frame, centred.
  guide.show();
  const plat::Rect visible = plat::screens().front().visible_frame;
  EXPECT_EQ(guide.geometry().bottom() + 1, qRound(visible.y + visible.height) - 18);
  EXPECT_NEAR(guide.geometry().x() + guide.width() / 2.0, visible.x + visible.width / 2, 1);
}

TEST_F(InstallGuide, OnlyADropOverChromeIsReportedAndItHidesThePanelFirst) {
  // Chrome's window lies behind another application's at the drop point; in screen coordinates y 350...850.
  ChromeExtensionInstallGuide guide(folder.path(), chromeAt({{77, 0, {0, 0, 800, 800}}, {42, 0, {50, 50, 600, 500}}}));
  int drops = 0;
  bool visibleAtDrop = true;
  guide.onDrop = [&] {
    ++drops;
    visibleAtDrop = guide.isVisible();
  };
  guide.show();
  guide.dragView()->dragEnded(false, 200, 600);
  EXPECT_EQ(drops, 0) << "a cancelled drag";
  guide.dragView()->dragEnded(true, 700, 600);
  EXPECT_EQ(drops, 0) << "beside Chrome's window";
  EXPECT_TRUE(guide.isVisible());
  guide.dragView()->dragEnded(true, 200, 600);
  EXPECT_EQ(drops, 1);
  EXPECT_FALSE(visibleAtDrop);
}

TEST_F(InstallGuide, Links) {
  QStringList revealed;
  ChromeExtensionInstallGuide guide(folder.path(), chromeAt({}, &revealed));
  int details = 0;
  bool visibleAtDetails = true;
  guide.onDetails = [&] {
    ++details;
    visibleAtDetails = guide.isVisible();
  };
  guide.show();
  guide.revealDirectory();
  EXPECT_EQ(revealed, QStringList{folder.path()});
  EXPECT_TRUE(guide.isVisible());
  guide.openDetails();
  EXPECT_EQ(details, 1);
  EXPECT_FALSE(visibleAtDetails) << "ordered out before the callback";
  guide.show();
  guide.closeGuide();
  EXPECT_FALSE(guide.isVisible());
  EXPECT_EQ(details, 1);
}

}  // namespace
