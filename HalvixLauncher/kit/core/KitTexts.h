#pragma once
// The kit's own texts (UTF-8).
#include <string>

namespace KitText {

inline constexpr const char* currentPage = "当前页面";
inline constexpr const char* switchSuffix = "开关";
inline constexpr const char* viewerSuffix = "状态查看连接";
inline constexpr const char* viewing = "查看中";
inline constexpr const char* paused = "已暂停";
inline constexpr const char* pendingStatus = "待确认";
inline constexpr const char* statusPrefix = "状态：";
inline constexpr const char* staticDot = "•";
inline constexpr const char* toolPrivacyName = "工具结果脱敏";
inline constexpr const char* toolPrivacyPurpose = "查看保护范围和分类设置";
inline constexpr const char* statusItemName = "Halvix";
inline constexpr const char* openHalvix = "打开 Halvix";
inline constexpr const char* uninstallConnection = "卸载连接并清理…";
inline constexpr const char* quitHalvix = "退出 Halvix";

} // namespace KitText

// Paragraphs separated by an empty line become separate lines; the dialog spaces paragraphs itself.
std::string collapseParagraphBreaks(const std::string& message);

// The tooltip of a sidebar item with a shortcut: title, two spaces, shortcut.
std::string sidebarShortcutTooltip(const std::string& title, const std::string& shortcut);
