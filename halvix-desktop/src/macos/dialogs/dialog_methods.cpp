#include "macos/dialogs/dialog_methods.hpp"

#include <chrono>

#include "macos/dialogs/dialog_press.hpp"
#include "macos/dialogs/dialog_selector.hpp"
#include "macos/dialogs/foreign_dialog_scan.hpp"
#include "macos/dialogs/owned_dialog_scan.hpp"
#include "macos/process/owner_verification.hpp"
#include "platform/platform.hpp"
#include "protocol/response_envelope.hpp"
#include "protocol/router_steps.hpp"

namespace halvix {
namespace {

// Time for the application to take the dialog down before its presence is checked.
constexpr std::chrono::milliseconds kPressSettle{450};

// Without Accessibility every read fails and every list comes back empty; saying so keeps "no dialogs" from
// being read as an answer.
ToolFailure require_accessibility_trust() {
  if (plat::current().permissions().accessibility_trusted()) return std::nullopt;
  return tool_errors::accessibility_not_granted();
}

Json descriptions(const std::vector<DialogEntry>& entries) {
  Json::Array items;
  for (const DialogEntry& entry : entries) items.push_back(entry.description);
  return Json(std::move(items));
}

}  // namespace

ToolResult route_dialogs(ServiceState& state, const Json&) {
  if (auto error = require_owner(state, "Claim an exclusively owned process before reading its dialogs")) {
    return unexpected(std::move(*error));
  }
  if (auto error = verify_recorded_owner(state)) return unexpected(std::move(*error));
  if (auto error = require_accessibility_trust()) return unexpected(std::move(*error));
  auto owned = scan_owned_dialogs(state.owner->pid);
  if (!owned) return unexpected(std::move(owned).error());
  Json result = Json::object({{"dialogs", descriptions(*owned)}});
  // Companion prompts are an addition: without a window list the answer simply has none.
  if (auto foreign = scan_foreign_dialogs(*state.owner)) result["foreignDialogs"] = descriptions(*foreign);
  return result;
}

ToolResult route_dialog_press(ServiceState& state, const Json& params) {
  if (auto error = require_owner(state, "Claim an exclusively owned process before answering a dialog")) {
    return unexpected(std::move(*error));
  }
  if (auto error = verify_recorded_owner(state)) return unexpected(std::move(*error));
  if (auto error = require_input_confirmed(state, "Resolve the original native operation before further input")) {
    return unexpected(std::move(*error));
  }
  auto selector = read_dialog_selector(params);
  if (!selector) return unexpected(std::move(selector).error());
  if (auto error = require_accessibility_trust()) return unexpected(std::move(*error));

  const ProcessIdentity owner = *state.owner;
  const bool foreign = selector->foreign_window_id.has_value();
  auto press = foreign ? press_foreign_dialog_button(owner, *selector->foreign_window_id, selector->button)
                       : press_dialog_button(owner, selector->index, selector->button);
  if (!press) return unexpected(std::move(press).error());

  plat::current().clock().sleep_for(kPressSettle);
  const bool still_present = dialog_still_present(owner, press->pressed, foreign);
  // Whatever the press did, the window may have changed: every snapshot of the owner needs observing again.
  forget_process_snapshots(state, owner.pid, owner.process_start);
  return Json::object({{"dispatch", "attempted"},
                       {"nativeCode", press->native_code},
                       {"deliveryAccepted", press->native_code == plat::ax_error::kSuccess || !still_present},
                       {"stillPresent", still_present},
                       {"confirmed", !still_present},
                       {"effect", still_present ? "unverified" : "confirmed"},
                       {"execution", execution_phase("terminal")}});
}

}  // namespace halvix
