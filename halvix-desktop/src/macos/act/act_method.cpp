#include "macos/act/act_method.hpp"

#include <array>
#include <string_view>

#include "macos/act/action_outcome.hpp"
#include "macos/act/action_table.hpp"
#include "macos/ax/ax_attributes.hpp"
#include "macos/ax/ax_budget.hpp"
#include "macos/ax/resolve_ax_window.hpp"
#include "macos/observe/element_description.hpp"
#include "macos/observe/owned_snapshot.hpp"
#include "macos/observe/window_context.hpp"
#include "macos/window_list.hpp"
#include "protocol/json_reader.hpp"
#include "protocol/json_writer.hpp"
#include "protocol/router_steps.hpp"

namespace halvix {
namespace {

ToolError element_changed() { return {code::ELEMENT_CHANGED, "Element changed after observation"}; }

// Elements are described in order, so the element at position n has the id "e<n>".
const SnapshotElement* find_snapshot_element(const std::vector<SnapshotElement>& elements, const Json& params) {
  const Json* wanted = params.find("element_id");
  if (!wanted || !wanted->is_string()) return nullptr;
  for (std::size_t position = 0; position < elements.size(); ++position) {
    if (wanted->as_string() == "e" + std::to_string(position)) return &elements[position];
  }
  return nullptr;
}

// Members compare as the caller saw them: in their written form.
bool same_member(const Json& fresh, const Json& stored, std::string_view name) {
  static const Json null_value;
  const Json* a = fresh.find(name);
  const Json* b = stored.find(name);
  return to_compact_json(a ? *a : null_value) == to_compact_json(b ? *b : null_value);
}

// Checks the snapshot still holds for this window and element, then performs the action. `input` records
// whatever the action posted, also when it fails.
Expected<ActionEffect, ToolError> act_on_snapshot(const Snapshot& snapshot, const Json& params, PostedInput& input) {
  AxBudgetScope budget;
  const Target& target = snapshot.target;
  if (auto error = verify_window_unchanged(target)) return unexpected(std::move(*error));

  const ToolError context_changed{code::WINDOW_CONTEXT_CHANGED,
                                  "Window document, selection or focus changed after observation"};
  if (!snapshot.window_context) return unexpected(context_changed);
  auto context = read_window_context(target);
  if (!context) return unexpected(std::move(context).error());
  if (*context != *snapshot.window_context) return unexpected(context_changed);

  auto window = resolve_ax_window(target);
  if (!window) return unexpected(std::move(window).error());

  const SnapshotElement* observed = find_snapshot_element(snapshot.elements, params);
  if (!observed) return unexpected(ToolError{code::ELEMENT_NOT_FOUND, "Element is not part of this snapshot"});
  const plat::AxElement& element = observed->element;

  const Json fresh = describe_element(element, 0);
  // A description cut short by the budget holds nulls; that is a spent budget, not a changed element.
  if (auto error = check_ax_budget(element)) return unexpected(std::move(*error));
  auto observed_description = parse_json(*observed->description.text);
  if (!observed_description) return unexpected(element_changed());
  for (const std::string_view member : {"role", "title", "label", "identifier", "value", "bounds"}) {
    if (!same_member(fresh, *observed_description, member)) return unexpected(element_changed());
  }
  if (!(element == *window)) {
    auto owning_window = read_ax_element(element, "AXWindow");
    if (owning_window && !(*owning_window == *window)) {
      return unexpected(ToolError{code::ELEMENT_CHANGED, "Element no longer belongs to the exact AX window"});
    }
  }
  if (read_ax_bool(element, "AXEnabled") == false) {
    return unexpected(ToolError{code::ACTION_UNSUPPORTED, "Element is disabled"});
  }
  if (auto error = check_ax_budget(element)) return unexpected(std::move(*error));

  const Json* action_name = params.find("action");
  const ActionEntry* action = action_name && action_name->is_string() ? find_action(action_name->as_string()) : nullptr;
  if (!action) {
    return unexpected(ToolError{code::ACTION_UNSUPPORTED,
                                "Only AXPress, string setValue, key, typeText, clickAt, drag, scroll, menu and layout "
                                "are supported; no foreground fallback"});
  }
  ActionContext action_context{target, *window, element, fresh, params, description_centre(fresh), input};
  return action->perform(action_context);
}

}  // namespace

ToolResult route_act(ServiceState& state, const Json& params) {
  auto found = find_owned_snapshot(state, params, "Claim the original owned process before input");
  if (!found) return unexpected(std::move(found).error());
  const Snapshot& snapshot = **found;
  if (auto error = require_input_confirmed(state, "Resolve the original native operation before further input")) {
    return unexpected(std::move(*error));
  }

  PostedInput input(snapshot.target.pid);
  auto effect = act_on_snapshot(snapshot, params, input);
  if (!effect) {
    // Part of the input went out before the failure: its effect is unknown, so further input waits until
    // the caller has resolved it, and nothing stays pressed.
    if (input.anything_posted()) {
      input.release_held();
      state.input_unconfirmed = true;
    }
    return unexpected(std::move(effect).error());
  }
  Json outcome = action_outcome(*effect, snapshot);
  const Target target = snapshot.target;
  forget_process_snapshots(state, target.pid, target.process_start);
  state.input_unconfirmed = false;
  return outcome;
}

}  // namespace halvix
