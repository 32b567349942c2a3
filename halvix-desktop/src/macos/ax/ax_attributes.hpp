// Reading accessibility attributes under the budget: the raw copy with its error, and typed readers that
// give nothing on any failure (a caller that needs the reason uses copy_ax_attribute).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/accessibility.hpp"
#include "platform/geometry.hpp"
#include "protocol/expected.hpp"
#include "protocol/json_value.hpp"
#include "protocol/tool_error.hpp"

namespace halvix {

// AX_ATTRIBUTE_UNAVAILABLE "<name>: <error number>" or "Null AX attribute", or a budget error.
Expected<plat::AxValue, ToolError> copy_ax_attribute(const plat::AxElement& element, std::string_view name);

std::optional<std::string> read_ax_string(const plat::AxElement& element, std::string_view name);
std::optional<bool> read_ax_bool(const plat::AxElement& element, std::string_view name);
// From "AXPosition" (a point) and "AXSize" (a size).
std::optional<plat::Rect> read_ax_frame(const plat::AxElement& element);
// A frame as answers carry it: [x, y, width, height], or null when there is none.
Json ax_frame_to_json(const std::optional<plat::Rect>& frame);
// A list of elements in the attribute's order; AX_TYPE_MISMATCH (the attribute name) when the value is not an
// array or holds anything but elements.
Expected<std::vector<plat::AxElement>, ToolError> read_ax_array(const plat::AxElement& element, std::string_view name);
// An attribute whose value must be one element; nothing on any failure or another kind of value.
std::optional<plat::AxElement> read_ax_element(const plat::AxElement& element, std::string_view name);

}  // namespace halvix
