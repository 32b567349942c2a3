// The recorder's tray item: its title while preparing and recording, its tool tip and the one menu entry
// that stops the recording.
#include "KitTestSupport.h"
#include "recorder/RecorderStatusItem.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

TEST(RecorderStatusItem, ShowsItsTitleAndStopsFromItsOneMenuEntry) {
  ensureApplication();
  int stops = 0;
  RecorderStatusItem item([&] { ++stops; });
  EXPECT_EQ(item.title(), QStringLiteral("● Halvix 准备录制"));
  EXPECT_EQ(item.trayIcon()->toolTip(), QStringLiteral("● Halvix 准备录制\n只录制已选择的 App 窗口"));
  EXPECT_FALSE(item.trayIcon()->icon().isNull());
  const auto entries = item.trayIcon()->contextMenu()->actions();
  ASSERT_EQ(entries.size(), 1);
  EXPECT_EQ(entries[0], item.stopEntry());
  EXPECT_EQ(entries[0]->text(), QStringLiteral("停止录制"));
  EXPECT_TRUE(entries[0]->shortcut().isEmpty());

  item.setTitle(QStringLiteral("● Halvix 录制中"));
  EXPECT_EQ(item.trayIcon()->toolTip(), QStringLiteral("● Halvix 录制中\n只录制已选择的 App 窗口"));
  item.stopEntry()->trigger();
  EXPECT_EQ(stops, 1);
}
