#include "turns.hpp"

#include <stdexcept>

namespace fake_cli {
namespace {

using nlohmann::json;

// The text a template's cases are keyed by; none for a missing or null value.
std::optional<std::string> caseKey(const json& value) {
  if (value.is_null()) return std::nullopt;
  if (value.is_string()) return value.get<std::string>();
  return value.dump();
}

std::optional<std::string> argumentAfter(const std::vector<std::string>& arguments, const std::string& option) {
  for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
    if (arguments[i] == option) return arguments[i + 1];
  }
  return std::nullopt;
}

std::optional<json> pick(const json& template_value, const json& picked, const std::vector<std::string>& arguments,
                         const json& state) {
  if (!template_value.contains("cases")) {
    if (picked.is_null()) return std::nullopt;
    return picked;
  }
  const json& cases = template_value["cases"];
  if (!cases.is_object()) throw std::runtime_error("a template's \"cases\" must be an object");
  if (const auto key = caseKey(picked); key && cases.contains(*key)) return render(cases[*key], arguments, state);
  if (template_value.contains("else")) return render(template_value["else"], arguments, state);
  return std::nullopt;
}

}  // namespace

std::optional<json> render(const json& value, const std::vector<std::string>& arguments, const json& state) {
  if (value.is_object() && value.contains("$state")) {
    if (!value["$state"].is_string()) throw std::runtime_error("\"$state\" must name a state");
    const std::string name = value["$state"].get<std::string>();
    return pick(value, state.contains(name) ? state[name] : json(), arguments, state);
  }
  if (value.is_object() && value.contains("$arg")) {
    if (!value["$arg"].is_string()) throw std::runtime_error("\"$arg\" must name an option");
    const auto argument = argumentAfter(arguments, value["$arg"].get<std::string>());
    return pick(value, argument ? json(*argument) : json(), arguments, state);
  }
  if (value.is_object()) {
    json rendered = json::object();
    for (const auto& [name, member] : value.items()) {
      if (auto kept = render(member, arguments, state)) rendered[name] = std::move(*kept);
    }
    return rendered;
  }
  if (value.is_array()) {
    json rendered = json::array();
    for (const json& element : value) {
      if (auto kept = render(element, arguments, state)) rendered.push_back(std::move(*kept));
    }
    return rendered;
  }
  return value;
}

std::vector<Turn> replay(const Scenario& scenario, const std::vector<std::vector<std::string>>& calls) {
  std::vector<Turn> turns;
  turns.reserve(calls.size());
  json state = scenario.state;
  // Calls so far that each command's pattern matches.
  std::vector<std::size_t> matched(scenario.commands.size(), 0);
  for (const std::vector<std::string>& arguments : calls) {
    Turn turn;
    turn.arguments = arguments;
    std::vector<bool> hits(scenario.commands.size());
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < hits.size(); ++i) {
      hits[i] = matches(scenario.commands[i], arguments);
      if (hits[i] && !chosen) chosen = i;
    }
    if (chosen) {
      turn.command = scenario.commands[*chosen];
      const json answers = turn.command->value("answers", json());
      if (answers.is_array() && !answers.empty()) {
        turn.answer = answers[std::min(matched[*chosen], answers.size() - 1)];
        if (turn.answer.contains("set")) {
          const auto changes = render(turn.answer["set"], arguments, state);
          if (!changes || !changes->is_object()) throw std::runtime_error("an answer's \"set\" must be an object");
          for (const auto& [name, value] : changes->items()) state[name] = value;
        }
      }
    }
    for (std::size_t i = 0; i < hits.size(); ++i) matched[i] += hits[i] ? 1 : 0;
    turn.state = state;
    turns.push_back(std::move(turn));
  }
  return turns;
}

}  // namespace fake_cli
