#include "protocol/method_table.hpp"

#include "macos/act/act_method.hpp"
#include "macos/application_control_methods.hpp"
#include "macos/attention/attention_method.hpp"
#include "macos/capture_methods.hpp"
#include "macos/dialogs/dialog_methods.hpp"
#include "macos/focus/focus_guard.hpp"
#include "macos/observe/observe_methods.hpp"
#include "macos/permissions/permission_methods.hpp"
#include "macos/process/claim_method.hpp"
#include "macos/process/process_identity_method.hpp"
#include "macos/targets_method.hpp"

namespace halvix {

const std::vector<MethodSpec>& method_table() {
  static const std::vector<MethodSpec> table = {
      // name, query, admitted when full, allowed params, routing, route
      {"act", false, false,
       {"snapshot_id", "element_id", "action", "value", "key", "modifiers", "text", "clipboard", "borrowFocus",
        "x", "y", "x2", "y2", "dx", "dy", "clicks", "button", "path", "placement"},
       Routing::router, route_act},
      {"activate", false, false, {}, Routing::router, route_activate},
      {"attention", false, false, {"message", "title", "placement", "windowId"}, Routing::router, route_attention},
      {"capabilities", true, false, {}, Routing::router, route_capabilities},
      {"capture", false, false, {"target"}, Routing::router, route_capture},
      {"capture_display", false, false, {}, Routing::router, route_capture_display},
      {"claim", true, false, {"pid", "process_start", "executable"}, Routing::router, route_claim},
      {"dialog_press", false, false, {"index", "button", "foreignWindowId"}, Routing::router, route_dialog_press},
      {"dialogs", false, false, {}, Routing::router, route_dialogs},
      {"focus_guard", false, false, {"durationMs"}, Routing::router, route_focus_guard},
      {"image_pids", false, false, {"executable"}, Routing::none},
      {"launch", false, false, {"path", "arguments", "desktop"}, Routing::none},
      {"observe", false, false, {"target", "mode"}, Routing::router, route_observe},
      {"operation", true, false, {"operation_id"}, Routing::dispatcher},
      {"permission_status", true, false, {}, Routing::router, route_permission_status},
      {"process_identity", true, false, {"pid"}, Routing::router, route_process_identity},
      {"request_permissions", false, false, {"permissions"}, Routing::router, route_request_permissions},
      {"targets", false, false, {}, Routing::router, route_targets},
      {"terminate", false, true, {"pid", "process_start"}, Routing::router, route_terminate},
      {"validate_snapshot", true, false, {"snapshot_id"}, Routing::router, route_validate_snapshot},
  };
  return table;
}

const MethodSpec* find_method(std::string_view name) {
  for (const auto& spec : method_table()) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

}  // namespace halvix
