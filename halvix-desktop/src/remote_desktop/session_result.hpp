#pragma once
#include <optional>
#include <string>

namespace halvix {

// How a remote-desktop session (or a stage of it) ended: success (none) or the error text it ends with.
using SessionResult = std::optional<std::string>;

}  // namespace halvix
