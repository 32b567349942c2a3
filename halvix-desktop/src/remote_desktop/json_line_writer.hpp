#pragma once
#include "protocol/json_value.hpp"

namespace halvix {

// The only writer of standard output in remote-desktop mode: one compact JSON value and "\n", written
// whole under the process-wide standard-output lock. Write errors are ignored.
void write_json_line(const Json& value);

}  // namespace halvix
