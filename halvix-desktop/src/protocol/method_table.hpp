// The request protocol's methods: which are queries (never cached, admitted when the cache is full), which
// params members each accepts, and which route runs it. A method is added or given its handler by one entry
// in method_table.cpp; its route lives in a file of its own.
#pragma once

#include <string_view>
#include <vector>

#include "protocol/json_value.hpp"
#include "protocol/service_state.hpp"
#include "protocol/tool_result.hpp"

namespace halvix {

// A route runs a method's checks in their order, its handler and its clean-up. `params` is always an object
// holding only allowed members.
using MethodRoute = ToolResult (*)(ServiceState& state, const Json& params);

enum class Routing {
  router,      // run by run_tool_method through `route`
  dispatcher,  // answered by the dispatcher itself (`operation`)
  none,        // accepted by the allow-list, then METHOD_NOT_FOUND
};

struct MethodSpec {
  std::string_view name;
  bool query = false;
  bool admitted_when_full = false;  // not a query, yet admitted when the replay cache is full
  std::vector<std::string_view> allowed_params;
  Routing routing = Routing::router;
  MethodRoute route = nullptr;  // nullptr with Routing::router: the handler is not built into this host yet
};

// Exact, case-sensitive lookup; nullptr for a name outside the table.
const MethodSpec* find_method(std::string_view name);
const std::vector<MethodSpec>& method_table();

}  // namespace halvix
