#include "macos/permissions/permission_methods.hpp"
#include "platform/platform.hpp"

namespace halvix {

Json capabilities_document() { return capabilities_document(live_permissions()); }

Json capabilities_document(LivePermissions live) {
  return Json::object({
      {"protocol", 2},
      {"entityOwnership", true},
      {"platform", "macos"},
      {"minimumOS", "14.0"},
      {"screenCapture", live.screen_capture},
      {"accessibility", live.accessibility},
      {"permissions", permission_status_document(live)},
      {"backgroundActions",
       Json::array({"AXPress", "setValue", "key", "typeText", "clickAt", "drag", "scroll", "menu", "layout"})},
      {"focusActions", Json::array({"activate"})},
      {"activateChangesFocus", true},
      {"foregroundInput", false},
      {"coordinateInput", false},
      {"snapshotTtlMs", 30000},
      {"remoteDesktop", Json::object({{"protocol", 1},
                                      {"entry", "administrator_browser"},
                                      {"display", "main"},
                                      {"directOnly", true},
                                      {"separateLocalOptIn", true},
                                      {"input", Json::array({"pointer", "buttons", "scroll", "physicalKeys"})},
                                      {"supported", true}})},
  });
}

ToolResult route_capabilities(ServiceState&, const Json&) {
  static WrittenPerPermissions documents([](LivePermissions live) { return capabilities_document(live); });
  return documents.for_permissions(live_permissions());
}

}  // namespace halvix
