#include "macos/permissions/permission_methods.hpp"
#include "platform/platform.hpp"
#include "protocol/json_writer.hpp"

namespace halvix {
namespace {
constexpr const char* kSettingsPane = "x-apple.systempreferences:com.apple.preference.security?";
Json settings_url(const char* anchor) { return Json(std::string(kSettingsPane) + anchor); }
}  // namespace

LivePermissions live_permissions() {
  auto& permissions = plat::current().permissions();
  return {permissions.screen_capture_preflight(), permissions.accessibility_trusted()};
}

Json WrittenPerPermissions::for_permissions(LivePermissions live) {
  std::lock_guard lock(mutex_);
  Json& slot = written_[(live.screen_capture ? 2 : 0) + (live.accessibility ? 1 : 0)];
  if (slot.is_null()) slot = Json(Json::Written{std::make_shared<const std::string>(to_compact_json(build_(live)))});
  return slot;
}

Json permission_status_document() { return permission_status_document(live_permissions()); }

Json permission_status_document(LivePermissions live) {
  return Json::object({
      {"accessibility", Json::object({{"granted", live.accessibility},
                                      {"required", true},
                                      {"requestable", true},
                                      {"requiredFor", Json::array({"tree", "elements", "AXPress", "setValue"})},
                                      {"settingsUrl", settings_url("Privacy_Accessibility")}})},
      {"screenCapture", Json::object({{"granted", live.screen_capture},
                                      {"required", false},
                                      {"requestable", true},
                                      {"requiredFor", Json::array({"image", "both", "visualVerification"})},
                                      {"settingsUrl", settings_url("Privacy_ScreenCapture")}})},
      {"directoryAccess",
       Json::object({{"required", "path-dependent"},
                     {"requestable", "by-access"},
                     {"settingsUrl", settings_url("Privacy_FilesAndFolders")},
                     {"note", "Workspace roots are verified individually; Full Disk Access is not a default "
                              "requirement."}})},
      {"automationAppleEvents",
       Json::object({{"required", false},
                     {"reason", "App instances are launched with NSWorkspace and controlled through Accessibility; "
                                "no Apple Events are sent to target Apps."}})},
      {"inputMonitoring",
       Json::object({{"required", false}, {"reason", "Halvix does not use global keyboard or mouse event taps."}})},
      {"camera", Json::object({{"required", false}})},
      {"microphone", Json::object({{"required", false}})},
      {"fullDiskAccess",
       Json::object({{"required", false}, {"reason", "Only explicitly bound workspace paths are probed and used."}})},
  });
}

ToolResult route_permission_status(ServiceState&, const Json&) {
  static WrittenPerPermissions documents(
      [](LivePermissions live) { return Json::object({{"permissions", permission_status_document(live)}}); });
  return documents.for_permissions(live_permissions());
}

}  // namespace halvix
