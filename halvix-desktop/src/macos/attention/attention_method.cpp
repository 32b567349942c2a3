#include "macos/attention/attention_method.hpp"

#include <chrono>
#include <optional>
#include <string>

#include "macos/application_control.hpp"
#include "macos/attention/notification_text.hpp"
#include "macos/attention/notify_user.hpp"
#include "macos/ax/ax_budget.hpp"
#include "macos/ax/resolve_ax_window.hpp"
#include "macos/cursor/ai_cursor.hpp"
#include "macos/pointer/layout_frame.hpp"
#include "macos/pointer/window_point.hpp"
#include "macos/pointer/window_layout.hpp"
#include "macos/process/owner_verification.hpp"
#include "macos/window_list.hpp"
#include "platform/platform.hpp"
#include "protocol/response_envelope.hpp"
#include "protocol/router_steps.hpp"
#include "protocol/target.hpp"

namespace halvix {
namespace {

constexpr const char* kDefaultTitle = "Halvix needs your attention";
constexpr double kMinWidth = 200;
constexpr double kMinHeight = 120;
constexpr auto kSettleAfterRaise = std::chrono::milliseconds(120);

std::string string_param(const Json& params, const char* name) {
  const Json* member = params.find(name);
  return member && member->is_string() ? member->as_string() : std::string();
}

std::optional<std::string> placement_param(const Json& params) {
  const Json* member = params.find("placement");
  if (!member || !member->is_string()) return std::nullopt;
  return member->as_string();
}

// The owner's largest on-screen window above the minimum size (the later one of equal areas).
std::optional<WindowInfo> choose_window(const std::vector<WindowInfo>& windows, std::int32_t pid,
                                        std::optional<std::uint64_t> window_id) {
  std::optional<WindowInfo> chosen;
  double chosen_area = -1;
  for (const auto& window : windows) {
    const auto& bounds = window.target.bounds;
    if (window.target.pid != pid || !window.on_screen || !(bounds[2] > kMinWidth) || !(bounds[3] > kMinHeight)) {
      continue;
    }
    if (window_id && window.target.window_id != *window_id) continue;
    const double area = bounds[2] * bounds[3];
    if (area >= chosen_area) {
      chosen = window;
      chosen_area = area;
    }
  }
  return chosen;
}

std::string subtitle_of(const std::vector<WindowInfo>& windows, std::int32_t pid) {
  for (const auto& window : windows) {
    if (window.target.pid == pid) return window.application.value_or("");
  }
  return "";
}

struct WindowSteps {
  bool raised = false;
  bool placed = false;
  Json window = nullptr;
  Json reason = nullptr;
};

// Raises (and places) the chosen window, then reports where it ended up and glides the cursor there.
Expected<WindowSteps, ToolError> bring_window_forward(const WindowInfo& chosen,
                                                      const std::optional<std::string>& placement) {
  WindowSteps steps;
  AxBudgetScope budget;
  auto element = resolve_ax_window(chosen.target);
  if (!element) {
    steps.reason = element.error().code;
  } else {
    if (!check_ax_budget(*element)) {
      steps.raised = plat::current().accessibility().perform_action(*element, "AXRaise") == plat::ax_error::kSuccess;
    }
    if (placement) {
      auto layout = apply_layout(*element, *placement);
      if (!layout) return unexpected(std::move(layout).error());
      steps.placed = *layout == plat::ax_error::kSuccess;
    }
  }

  plat::current().clock().sleep_for(kSettleAfterRaise);
  auto windows = list_onscreen_windows(false);
  if (!windows) return unexpected(std::move(windows).error());
  for (const auto& window : *windows) {
    if (window.target.window_id != chosen.target.window_id) continue;
    steps.window =
        Json::object({{"windowId", window.target.window_id}, {"bounds", bounds_to_json(window.target.bounds)}});
    const plat::Point centre = window_centre(window.target);
    animate_ai_cursor(centre.x, centre.y);
    break;
  }
  return steps;
}

}  // namespace

Expected<AttentionOutcome, ToolError> request_attention(const ProcessIdentity& owner, const Json& params) {
  const std::string message = clip_notification_text(string_param(params, "message"), kNotificationMessageLimit);
  if (message.empty()) return unexpected(ToolError{code::INVALID_ARGUMENT, "message is required"});
  std::string title = clip_notification_text(string_param(params, "title"), kNotificationTitleLimit);
  if (title.empty()) title = kDefaultTitle;
  const auto placement = placement_param(params);
  // Checked before anything changes; any display will do for telling a known placement name.
  if (placement) {
    if (auto frame = layout_frame(plat::Rect{0, 0, 1000, 1000}, *placement); !frame) {
      return unexpected(std::move(frame).error());
    }
  }
  // Any integer of at least 0 names a window; one of 2^64 or more names none that exists.
  const Json* window_member = params.find("windowId");
  const auto window_id = window_member ? window_member->non_negative_integer() : std::nullopt;

  const bool unhidden = unhide_app(owner.pid);
  auto windows = list_onscreen_windows(false);
  if (!windows) return unexpected(std::move(windows).error());
  const std::string subtitle = subtitle_of(*windows, owner.pid);

  WindowSteps steps;
  const auto chosen = choose_window(*windows, owner.pid,
                                    window_id);
  if (!chosen) {
    steps.reason = "NO_ON_SCREEN_WINDOW";
  } else {
    auto forward = bring_window_forward(*chosen, placement);
    if (!forward) return unexpected(std::move(forward).error());
    steps = std::move(*forward);
  }

  const bool notified = notify_user({message, title, subtitle});
  const bool frontmost = is_app_active(owner.pid);
  Json result = Json::object({
      {"notified", notified},
      {"placed", steps.placed},
      {"raised", steps.raised},
      {"unhidden", unhidden},
      {"frontmost", frontmost},
      {"focusChanged", false},
      {"window", std::move(steps.window)},
      {"reason", std::move(steps.reason)},
      {"deliveryAccepted", notified || steps.placed},
      {"dispatch", "attempted"},
      {"execution", execution_phase("terminal")},
  });
  return AttentionOutcome{std::move(result), steps.placed};
}

ToolResult route_attention(ServiceState& state, const Json& params) {
  if (auto error = require_owner(state, "Claim an exclusively owned process before asking the user for help")) {
    return unexpected(std::move(*error));
  }
  if (auto error = verify_recorded_owner(state)) return unexpected(std::move(*error));
  auto outcome = request_attention(*state.owner, params);
  if (!outcome) return unexpected(std::move(outcome).error());
  if (outcome->placed) forget_process_snapshots(state, state.owner->pid, state.owner->process_start);
  return std::move(outcome->result);
}

}  // namespace halvix
