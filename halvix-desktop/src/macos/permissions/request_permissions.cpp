#include <algorithm>
#include <string>
#include <vector>

#include "macos/permissions/permission_methods.hpp"
#include "platform/platform.hpp"

namespace halvix {
namespace {

ToolError invalid(std::string message) { return {code::INVALID_ARGUMENT, std::move(message)}; }

}  // namespace

ToolResult request_permissions(const Json& params) {
  const Json* names = params.find("permissions");
  if (!names || !names->is_array() || names->as_array().empty()) {
    return unexpected(invalid("permissions must be a non-empty array"));
  }
  // Checked while walking: prompts for earlier names have been shown when a later element fails.
  std::vector<std::string> handled;
  Json::Object returned;
  for (const auto& name : names->as_array()) {
    if (!name.is_string()) return unexpected(invalid("permission names must be strings"));
    const auto& text = name.as_string();
    if (std::find(handled.begin(), handled.end(), text) != handled.end()) continue;
    handled.push_back(text);
    auto& permissions = plat::current().permissions();
    bool granted;
    if (text == "accessibility") {
      granted = permissions.accessibility_trusted() || permissions.accessibility_trusted_with_prompt();
    } else if (text == "screenCapture") {
      granted = permissions.screen_capture_preflight() || permissions.screen_capture_request();
    } else {
      return unexpected(invalid("Unsupported permission request: " + text));
    }
    returned.emplace(text, granted);
  }
  Json::Array requested(handled.begin(), handled.end());
  const bool screen_capture = std::find(handled.begin(), handled.end(), "screenCapture") != handled.end();
  return Json::object({{"requested", Json(std::move(requested))},
                       {"requestReturned", Json(std::move(returned))},
                       {"permissions", permission_status_document()},
                       {"promptMayBeAsynchronous", true},
                       {"recheckRequired", true},
                       {"restartMayBeRequired", screen_capture}});
}

ToolResult route_request_permissions(ServiceState&, const Json& params) { return request_permissions(params); }

}  // namespace halvix
