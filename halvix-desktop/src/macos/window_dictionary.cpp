#include "macos/window_dictionary.hpp"

#include <cmath>
#include <limits>

#include "platform/window_server.hpp"

namespace halvix {

namespace {

template <class Int>
Int saturate(double value) {
  if (std::isnan(value)) return 0;
  // Compare before converting: casting an out-of-range double to an integer is undefined.
  if (value <= static_cast<double>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
  if (value >= static_cast<double>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
  return static_cast<Int>(std::trunc(value));
}

std::optional<double> number(const plat::CfValue& dictionary, const char* key) {
  const plat::CfValue* member = dictionary.find(key);
  if (member == nullptr || !member->is_number()) return std::nullopt;
  return *member->number();
}

std::optional<std::string> text(const plat::CfValue& dictionary, const char* key) {
  const plat::CfValue* member = dictionary.find(key);
  if (member == nullptr || !member->is_string()) return std::nullopt;
  return *member->string();
}

std::optional<plat::Rect> rect(const plat::CfValue& dictionary) {
  const plat::CfValue* bounds = dictionary.find(plat::window_key::kBounds);
  if (bounds == nullptr || !bounds->is_dictionary()) return std::nullopt;
  auto x = number(*bounds, "X");
  auto y = number(*bounds, "Y");
  auto width = number(*bounds, "Width");
  auto height = number(*bounds, "Height");
  if (!x || !y || !width || !height) return std::nullopt;
  return plat::Rect{*x, *y, *width, *height};
}

}  // namespace

ToolError window_list_unavailable() {
  return ToolError{code::WINDOW_ENUMERATION_FAILED, "WindowServer returned no window list"};
}

Json optional_text_to_json(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

std::int32_t saturate_to_i32(double value) { return saturate<std::int32_t>(value); }
std::uint32_t saturate_to_u32(double value) { return saturate<std::uint32_t>(value); }
std::int64_t saturate_to_i64(double value) { return saturate<std::int64_t>(value); }

std::optional<WindowDictionary> read_window_dictionary(const plat::CfValue& entry) {
  if (!entry.is_dictionary()) return std::nullopt;
  namespace key = plat::window_key;
  WindowDictionary window;
  if (auto layer = number(entry, key::kLayer)) window.layer = saturate_to_i64(*layer);
  if (auto pid = number(entry, key::kOwnerPid)) window.pid = saturate_to_i32(*pid);
  if (auto id = number(entry, key::kNumber)) window.window_number = saturate_to_u32(*id);
  window.bounds = rect(entry);
  const plat::CfValue* on_screen = entry.find(key::kIsOnscreen);
  window.on_screen = on_screen != nullptr && on_screen->is_bool() && *on_screen->boolean();
  window.owner_name = text(entry, key::kOwnerName);
  window.name = text(entry, key::kName);
  window.alpha = number(entry, key::kAlpha);
  return window;
}

}  // namespace halvix
