#pragma once

#include <vector>

#include "action.hpp"
#include "description_node.hpp"
#include "platform/sim/desktop.hpp"

namespace plat::sim {

QuitOutcome parse_quit_outcome(const DescriptionNode& node);
Action parse_action(const DescriptionNode& node);
std::vector<Action> parse_actions(const DescriptionNode& node);  // an array of actions
// Call with the desktop's lock held.
void run_action(Desktop::Impl& desktop, const Action& action);
// Queues actions to run `delay_ms` from now (at once when 0). Call with the desktop's lock held.
void schedule_after(Desktop::Impl& desktop, double delay_ms, std::vector<Action> actions);
// Runs the timed changes that are due, in time order. Call with the desktop's lock held.
void apply_due_changes(Desktop::Impl& desktop);

}  // namespace plat::sim
