// The flat description of one observed accessibility element, as observe answers it and act compares it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/accessibility.hpp"
#include "platform/geometry.hpp"
#include "protocol/json_value.hpp"

namespace halvix {

// What a description says of one element; what cannot be read (also for want of budget) is absent, or false
// for `value_settable`.
struct ElementFacts {
  bool value_settable = false;
  std::optional<std::string> role, subrole, title, label, identifier, value;
  std::optional<plat::Rect> frame;
};

// Reads the facts, one message per attribute in a fixed order: AXValue's settability, AXRole, AXSubrole,
// AXTitle, AXDescription, AXIdentifier, AXValue, AXPosition, AXSize.
ElementFacts read_element_facts(const plat::AxElement& element);

// {"id": "e<position>", "role", "subrole", "title", "label", "description", "identifier", "value", "bounds",
// "isValueSettable"}: null for what is absent.
Json element_description_json(const ElementFacts& facts, std::size_t position);
// The same description as compact JSON text, written straight from the facts (an observation writes hundreds).
std::string element_description_text(const ElementFacts& facts, std::size_t position);

inline Json describe_element(const plat::AxElement& element, std::size_t position) {
  return element_description_json(read_element_facts(element), position);
}

// The centre of a description's "bounds" when it is an array of four numbers.
std::optional<plat::Point> description_centre(const Json& description);

}  // namespace halvix
