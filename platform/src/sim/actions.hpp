#pragma once

#include <optional>
#include <vector>

#include "action.hpp"
#include "description_node.hpp"
#include "platform/sim/desktop.hpp"

namespace plat::sim {

QuitOutcome parse_quit_outcome(const DescriptionNode& node);
// `context_pid`: the application whose elements are meant when an action names no pid (reactions, rules).
Action parse_action(const DescriptionNode& node, std::optional<std::int32_t> context_pid = std::nullopt);
std::vector<Action> parse_actions(const DescriptionNode& node, std::optional<std::int32_t> context_pid = std::nullopt);
// Call with the desktop's lock held.
void run_action(Desktop::Impl& desktop, const Action& action);
void run_actions(Desktop::Impl& desktop, const std::vector<Action>& actions);
// Queues actions to run `delay_ms` from now (at once when 0). Call with the desktop's lock held.
void schedule_after(Desktop::Impl& desktop, double delay_ms, std::vector<Action> actions);
// Runs the rules whose file has appeared and the timed changes that are due, in time order. Call with the
// desktop's lock held.
void apply_due_changes(Desktop::Impl& desktop);
// Runs the rules that the event matches. Call with the desktop's lock held.
void fire_rules(Desktop::Impl& desktop, const Trigger& event);

}  // namespace plat::sim
