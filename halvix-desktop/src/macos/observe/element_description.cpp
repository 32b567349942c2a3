#include "macos/observe/element_description.hpp"

#include <string>

#include "macos/ax/ax_attributes.hpp"
#include "macos/ax/ax_budget.hpp"
#include "macos/window_dictionary.hpp"
#include "platform/platform.hpp"

namespace halvix {
namespace {

bool value_settable(const plat::AxElement& element) {
  if (check_ax_budget(element)) return false;
  const auto answer = plat::current().accessibility().is_attribute_settable(element, "AXValue");
  return answer.error == plat::ax_error::kSuccess && answer.settable;
}

}  // namespace

Json describe_element(const plat::AxElement& element, std::size_t position) {
  const bool settable = value_settable(element);
  Json description = Json::object();
  description["id"] = "e" + std::to_string(position);
  description["role"] = optional_text_to_json(read_ax_string(element, "AXRole"));
  description["subrole"] = optional_text_to_json(read_ax_string(element, "AXSubrole"));
  description["title"] = optional_text_to_json(read_ax_string(element, "AXTitle"));
  // One read for both members: they name the same attribute.
  const Json label = optional_text_to_json(read_ax_string(element, "AXDescription"));
  description["label"] = label;
  description["description"] = label;
  description["identifier"] = optional_text_to_json(read_ax_string(element, "AXIdentifier"));
  description["value"] = optional_text_to_json(read_ax_string(element, "AXValue"));
  description["bounds"] = ax_frame_to_json(read_ax_frame(element));
  description["isValueSettable"] = settable;
  return description;
}

std::optional<plat::Point> description_centre(const Json& description) {
  const Json* bounds = description.find("bounds");
  if (!bounds || !bounds->is_array() || bounds->as_array().size() != 4) return std::nullopt;
  const Json::Array& b = bounds->as_array();
  for (const Json& number : b) {
    if (!number.is_number()) return std::nullopt;
  }
  return plat::Point{b[0].as_double() + b[2].as_double() / 2, b[1].as_double() + b[3].as_double() / 2};
}

}  // namespace halvix
