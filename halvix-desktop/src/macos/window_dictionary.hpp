// Reading one entry of the window server's window list. Entries come from another process and may lack
// members or hold them with the wrong type; such members count as absent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/cf_value.hpp"
#include "platform/geometry.hpp"
#include "protocol/json_value.hpp"
#include "protocol/tool_error.hpp"

namespace halvix {

struct WindowDictionary {
  std::optional<std::int64_t> layer;
  std::optional<std::int32_t> pid;
  std::optional<std::uint32_t> window_number;
  std::optional<plat::Rect> bounds;  // only when X, Y, Width and Height are all numbers
  bool on_screen = false;            // false unless the value is the boolean true
  std::optional<std::string> owner_name;
  std::optional<std::string> name;
  std::optional<double> alpha;
};

// nullopt when the element is not a dictionary.
std::optional<WindowDictionary> read_window_dictionary(const plat::CfValue& entry);

// WINDOW_ENUMERATION_FAILED: the window server handed out no list at all.
ToolError window_list_unavailable();

// A text member of a window as JSON: the string, or null when absent.
Json optional_text_to_json(const std::optional<std::string>& text);

// Truncation toward zero that saturates at the type's limits (NaN becomes 0).
std::int32_t saturate_to_i32(double value);
std::uint32_t saturate_to_u32(double value);
std::int64_t saturate_to_i64(double value);

}  // namespace halvix
