#include "protocol/run_tool_method.hpp"

#include "protocol/method_table.hpp"

namespace halvix {

ToolError method_not_found_error() {
  return {code::METHOD_NOT_FOUND, "Use capabilities, targets, observe, act or operation"};
}

ToolResult run_tool_method(ServiceState& state, std::string_view method, const Json& params) {
  const MethodSpec* spec = find_method(method);
  if (!spec || spec->routing != Routing::router) return unexpected(method_not_found_error());
  if (!spec->route) {
    return unexpected(
        ToolError{code::METHOD_UNAVAILABLE, "The " + std::string(method) + " method is not built into this host yet"});
  }
  return spec->route(state, params);
}

}  // namespace halvix
