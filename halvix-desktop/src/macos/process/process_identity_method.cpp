#include "macos/process/process_identity_method.hpp"

#include <limits>

#include "macos/process/process_identity.hpp"
#include "protocol/router_steps.hpp"

namespace halvix {

ToolResult route_process_identity(ServiceState&, const Json& params) {
  auto pid = integer_param(params, "pid");
  if (!pid || *pid < 2 || *pid > std::numeric_limits<std::int32_t>::max()) {
    return unexpected(ToolError{code::INVALID_ARGUMENT, "Valid PID required"});
  }
  auto identity = read_process_identity(static_cast<std::int32_t>(*pid));
  if (!identity) return unexpected(std::move(identity).error());
  return serialize_process_identity(*identity);
}

}  // namespace halvix
