#pragma once
// A row of calls played through a scenario: which command and answer each call gets, and the state the answers
// leave behind, so that a change one call makes shows in the answers of later ones.
//
// The scenario's "state" object is where the row starts; an answer's "set" object changes names of it for that
// answer's own steps and every later call. Values in "json" steps and in "set" may hold templates:
//   {"$state": "name", "cases": {"on": <value>, ...}, "else": <value>}
//                                  picks by the state's value of that name (true and false read "true", "false")
//   {"$arg": "--scope", "cases": {"s-1": <value>, ...}, "else": <value>}
//                                  picks by the argument that follows the option in this call
// Without "cases" a template stands for the value itself. One that picks nothing (no case, no "else", or a
// missing name or option) drops its member or element from the object or array that holds it.
#include "scenario.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace fake_cli {

struct Turn {
  std::vector<std::string> arguments;
  // The command scripted for the call, none when unscripted; the answer it gets (null without one).
  std::optional<nlohmann::json> command;
  nlohmann::json answer;
  // The state the answer plays in: what earlier answers left, with its own "set" applied.
  nlohmann::json state = nlohmann::json::object();
};

// Plays `calls` (arguments after argv[0]) in order. A command's n-th matching call (counted over all earlier
// calls its "argv" or "argv_prefix" matches) gets its n-th answer, the last one repeating. Throws
// std::runtime_error for a malformed command or template.
std::vector<Turn> replay(const Scenario& scenario, const std::vector<std::vector<std::string>>& calls);

// The value with its templates resolved for a call with these arguments in this state; none when it drops out.
std::optional<nlohmann::json> render(const nlohmann::json& value, const std::vector<std::string>& arguments,
                                     const nlohmann::json& state);

}  // namespace fake_cli
