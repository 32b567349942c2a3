#include "macos/observe/element_description.hpp"

#include <string>

#include "macos/ax/ax_attributes.hpp"
#include "macos/ax/ax_budget.hpp"
#include "macos/window_dictionary.hpp"
#include "platform/platform.hpp"
#include "protocol/json_writer.hpp"

namespace halvix {
namespace {

bool value_settable(const plat::AxElement& element) {
  if (check_ax_budget(element)) return false;
  const auto answer = plat::current().accessibility().is_attribute_settable(element, "AXValue");
  return answer.error == plat::ax_error::kSuccess && answer.settable;
}

void append_optional_text(std::string& out, const std::optional<std::string>& text) {
  if (text) {
    append_json_string(out, *text);
  } else {
    out += "null";
  }
}

}  // namespace

ElementFacts read_element_facts(const plat::AxElement& element) {
  ElementFacts facts;
  facts.value_settable = value_settable(element);
  facts.role = read_ax_string(element, "AXRole");
  facts.subrole = read_ax_string(element, "AXSubrole");
  facts.title = read_ax_string(element, "AXTitle");
  // One read for both "label" and "description": they name the same attribute.
  facts.label = read_ax_string(element, "AXDescription");
  facts.identifier = read_ax_string(element, "AXIdentifier");
  facts.value = read_ax_string(element, "AXValue");
  facts.frame = read_ax_frame(element);
  return facts;
}

Json element_description_json(const ElementFacts& facts, std::size_t position) {
  Json description = Json::object();
  description["id"] = "e" + std::to_string(position);
  description["role"] = optional_text_to_json(facts.role);
  description["subrole"] = optional_text_to_json(facts.subrole);
  description["title"] = optional_text_to_json(facts.title);
  description["label"] = optional_text_to_json(facts.label);
  description["description"] = optional_text_to_json(facts.label);
  description["identifier"] = optional_text_to_json(facts.identifier);
  description["value"] = optional_text_to_json(facts.value);
  description["bounds"] = ax_frame_to_json(facts.frame);
  description["isValueSettable"] = facts.value_settable;
  return description;
}

std::string element_description_text(const ElementFacts& facts, std::size_t position) {
  // Members in the writer's order (byte order of their names).
  std::string out;
  out.reserve(192);
  out += "{\"bounds\":";
  if (const auto& frame = facts.frame) {
    // As ax_frame_to_json gives it.
    out += '[';
    for (const double number : {frame->x, frame->y, frame->width, frame->height}) {
      if (out.back() != '[') out += ',';
      append_json_double(out, number);
    }
    out += ']';
  } else {
    out += "null";
  }
  out += ",\"description\":";
  append_optional_text(out, facts.label);
  out += ",\"id\":\"e";
  out += std::to_string(position);
  out += "\",\"identifier\":";
  append_optional_text(out, facts.identifier);
  out += ",\"isValueSettable\":";
  out += facts.value_settable ? "true" : "false";
  out += ",\"label\":";
  append_optional_text(out, facts.label);
  out += ",\"role\":";
  append_optional_text(out, facts.role);
  out += ",\"subrole\":";
  append_optional_text(out, facts.subrole);
  out += ",\"title\":";
  append_optional_text(out, facts.title);
  out += ",\"value\":";
  append_optional_text(out, facts.value);
  out += '}';
  return out;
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
