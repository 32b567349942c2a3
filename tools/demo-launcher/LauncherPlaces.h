#pragma once
// Where a person clicks in the launcher's main window as it opens on a 1440 x 900 screen (920 x 760, a 38-point
// title strip and a 220-point sidebar); points in the window's own coordinates. The demo's tour and its tests
// click the same places.
#include <QPoint>
#include <QRect>
#include <QSize>

namespace LauncherPlaces {

constexpr QSize windowSize(920, 760);

// The sidebar's items (32 high, 2 apart, from 10 below the strip): 这台 Mac at its top, then Skills, MCP and
// 会话历史; 设置 in its bottom area.
constexpr QPoint deviceItem(60, 64), skillsItem(60, 98), mcpItem(60, 132), historyItem(60, 166);
constexpr QPoint settingsItem(60, 706);
// The settings page left of its device rows' toggles, whose spinners turn while the devices are looked at.
constexpr QRect settingsStill(222, 39, 540, 760 - 39);
// Wheel notches that take the settings page to its end, where its footer holds 重启, 检查更新 and 退出本账号.
constexpr int settingsScrollToEnd = 12;
constexpr QPoint checkForUpdatesButton(365, 659);

}  // namespace LauncherPlaces
