// The flat description of one observed accessibility element, as observe answers it and act compares it.
#pragma once

#include <cstddef>
#include <optional>

#include "platform/accessibility.hpp"
#include "platform/geometry.hpp"
#include "protocol/json_value.hpp"

namespace halvix {

// {"id": "e<position>", "role", "subrole", "title", "label", "description", "identifier", "value", "bounds",
// "isValueSettable"}. Never fails: what cannot be read (also for want of budget) is null, or false for
// "isValueSettable".
Json describe_element(const plat::AxElement& element, std::size_t position);

// The centre of a description's "bounds" when it is an array of four numbers.
std::optional<plat::Point> description_centre(const Json& description);

}  // namespace halvix
