#include "macos/pointer/menu_path.hpp"

#include <array>
#include <string_view>

#include "protocol/utf8.hpp"

namespace halvix {

namespace {

constexpr std::size_t kMaxTitles = 6;
constexpr std::size_t kMaxTitleBytes = 128;

// Titles that end the application.
constexpr std::array<std::string_view, 4> kQuitPrefixes = {"Quit", "Force Quit", "退出", "强制退出"};
// Titles that end the user's session or the machine; as final as quitting, and the user loses every app.
constexpr std::array<std::string_view, 6> kSystemEndingPrefixes = {
    "Restart", "Shut Down", "Log Out", "重新启动", "关机", "退出登录",
};

// The title without its leading white space. Titles come from a validated request line, so they are UTF-8.
std::string_view without_leading_space(std::string_view title) {
  std::size_t at = 0;
  while (at < title.size()) {
    std::size_t next = at;
    if (!is_white_space(decode_utf8(title, next))) break;
    at = next;
  }
  return title.substr(at);
}

template <std::size_t N>
bool begins_with_any(std::string_view title, const std::array<std::string_view, N>& prefixes) {
  for (const std::string_view prefix : prefixes) {
    if (title.starts_with(prefix)) return true;
  }
  return false;
}

}  // namespace

Expected<std::vector<std::string>, ToolError> read_menu_path(const Json& params) {
  const ToolError malformed{code::INVALID_ARGUMENT, "path must be 1 to 6 non-empty menu titles"};
  const Json* path = params.find("path");
  if (!path || !path->is_array()) return unexpected(malformed);
  const Json::Array& items = path->as_array();
  if (items.empty() || items.size() > kMaxTitles) return unexpected(malformed);
  std::vector<std::string> titles;
  for (const Json& item : items) {
    if (!item.is_string() || item.as_string().empty() || item.as_string().size() > kMaxTitleBytes) {
      return unexpected(malformed);
    }
    titles.push_back(item.as_string());
  }
  const std::string_view last = without_leading_space(titles.back());
  if (begins_with_any(last, kQuitPrefixes)) {
    return unexpected(
        ToolError{code::ACTION_UNSUPPORTED, "Quit and force-quit menu items are not allowed through background input"});
  }
  if (begins_with_any(last, kSystemEndingPrefixes)) {
    return unexpected(ToolError{code::ACTION_UNSUPPORTED,
                                "Restart, shut-down and log-out menu items are not allowed through background input"});
  }
  return titles;
}

}  // namespace halvix
