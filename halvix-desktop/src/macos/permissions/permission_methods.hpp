// What this host can do and which privacy permissions it holds: `capabilities`, `permission_status` and
// `request_permissions`. None of them needs an owned process.
#pragma once

#include <array>
#include <functional>
#include <mutex>

#include "protocol/json_value.hpp"
#include "protocol/service_state.hpp"
#include "protocol/tool_result.hpp"

namespace halvix {

// The two permissions whose "granted" is read live on every call; every other member is fixed.
struct LivePermissions {
  bool screen_capture = false;
  bool accessibility = false;
};
LivePermissions live_permissions();

// Read live on every call, built for what was read.
Json permission_status_document();
Json permission_status_document(LivePermissions live);
Json capabilities_document();
Json capabilities_document(LivePermissions live);

// A document that depends only on the live permissions, written once per combination of them and then
// answered as it was written.
class WrittenPerPermissions {
 public:
  explicit WrittenPerPermissions(std::function<Json(LivePermissions)> build) : build_(std::move(build)) {}
  Json for_permissions(LivePermissions live);

 private:
  std::function<Json(LivePermissions)> build_;
  std::mutex mutex_;
  std::array<Json, 4> written_;
};
// Prompts for the named permissions (each at most once, none already granted), then reports again.
ToolResult request_permissions(const Json& params);

ToolResult route_capabilities(ServiceState& state, const Json& params);
ToolResult route_permission_status(ServiceState& state, const Json& params);
ToolResult route_request_permissions(ServiceState& state, const Json& params);

}  // namespace halvix
