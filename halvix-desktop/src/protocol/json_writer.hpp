// The host's JSON writer: compact, members sorted by name at every depth, non-finite numbers as null.
#pragma once

#include <string>

#include "protocol/json_value.hpp"

namespace halvix {

std::string to_compact_json(const Json& value);
void append_compact_json(std::string& out, const Json& value);
// A JSON string literal for the given UTF-8 text ('"', '\\' and control characters escaped).
void append_json_string(std::string& out, std::string_view text);
// A number as the writer gives it: the shortest round-trip form, or null when it is not finite.
void append_json_double(std::string& out, double number);

}  // namespace halvix
