#include "macos/permissions/permission_methods.hpp"
#include "platform/platform.hpp"

namespace halvix {
namespace {
constexpr const char* kSettingsPane = "x-apple.systempreferences:com.apple.preference.security?";
Json settings_url(const char* anchor) { return Json(std::string(kSettingsPane) + anchor); }
}  // namespace

Json permission_status_document() {
  return Json::object({
      {"accessibility", Json::object({{"granted", plat::current().permissions().accessibility_trusted()},
                                      {"required", true},
                                      {"requestable", true},
                                      {"requiredFor", Json::array({"tree", "elements", "AXPress", "setValue"})},
                                      {"settingsUrl", settings_url("Privacy_Accessibility")}})},
      {"screenCapture", Json::object({{"granted", plat::current().permissions().screen_capture_preflight()},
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
  return Json::object({{"permissions", permission_status_document()}});
}

}  // namespace halvix
