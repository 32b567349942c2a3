#include "support/owned_app_session.hpp"

#include <fstream>
#include <stdexcept>

#include "protocol/json_reader.hpp"
#include "protocol/json_writer.hpp"

namespace halvix::test {

namespace {

Json claim_params(const std::string& description, std::int32_t pid) {
  auto parsed = parse_json(description);
  if (!parsed) throw std::runtime_error("unreadable desktop description");
  for (const Json& process : member(*parsed, {"processes"}).as_array()) {
    if (member(process, {"pid"}) != Json(pid)) continue;
    return Json::object(
        {{"pid", pid}, {"process_start", member(process, {"start"})}, {"executable", member(process, {"executable"})}});
  }
  throw std::runtime_error("the description has no process " + std::to_string(pid));
}

std::vector<std::string> with_defaults(std::vector<std::string> environment, const std::string& log_path) {
  environment.insert(environment.begin(), "HALVIX_SIM_CLOCK_SCALE=10");
  environment.push_back("HALVIX_SIM_LOG=" + log_path);
  return environment;
}

}  // namespace

const Json& member(const Json& value, std::initializer_list<std::string_view> path) {
  static const Json missing;
  const Json* here = &value;
  for (const std::string_view name : path) {
    here = here->find(name);
    if (!here) return missing;
  }
  return *here;
}

std::string fill_template(std::string text, const std::vector<std::pair<std::string, std::string>>& values) {
  for (const auto& [name, value] : values) {
    const std::string key = "{" + name + "}";
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
      text.replace(at, key.size(), value);
    }
  }
  return text;
}

OwnedAppSession::OwnedAppSession(const std::string& description, std::int32_t pid, std::vector<std::string> environment)
    : desktop_(description), pid_(pid), host_([&] {
        environment.push_back(desktop_.environment());
        return with_defaults(std::move(environment), log_dir_.path("events.log"));
      }()) {
  const Json answer = host_.request("claim", claim_params(description, pid));
  if (answer_result(answer).is_null()) throw std::runtime_error("claim refused: " + to_compact_json(answer));
}

Json OwnedAppSession::target(std::uint32_t window_id) {
  const Json answer = host_.request("targets");
  for (const Json& entry : member(answer, {"result", "targets"}).as_array()) {
    if (member(entry, {"target", "window_id"}) == Json(window_id)) return member(entry, {"target"});
  }
  return nullptr;
}

Json OwnedAppSession::observe(std::uint32_t window_id) {
  const Json answer = host_.request("observe", Json::object({{"target", target(window_id)}}));
  const Json result = answer_result(answer);
  if (result.is_null()) throw std::runtime_error("observe refused: " + to_compact_json(answer));
  return result;
}

namespace {

const Json* find_element(const Json& observation, std::string_view identifier) {
  for (const Json& element : member(observation, {"elements"}).as_array()) {
    const Json& id = member(element, {"identifier"});
    if (identifier.empty() ? member(element, {"id"}) == Json("e0") : id == Json(identifier)) return &element;
  }
  return nullptr;
}

}  // namespace

Json OwnedAppSession::element(std::uint32_t window_id, std::string_view identifier) {
  const Json observation = observe(window_id);
  const Json* found = find_element(observation, identifier);
  return found ? *found : Json(nullptr);
}

Json OwnedAppSession::act(std::uint32_t window_id, std::string_view identifier, Json params) {
  const Json observation = observe(window_id);
  const Json* found = find_element(observation, identifier);
  if (!found) throw std::runtime_error("no element " + std::string(identifier) + " in " + to_compact_json(observation));
  params["snapshot_id"] = member(observation, {"snapshot_id"});
  params["element_id"] = member(*found, {"id"});
  return host_.request("act", std::move(params));
}

std::vector<Json> OwnedAppSession::events(std::string_view kind) {
  std::vector<Json> entries;
  std::ifstream log(log_dir_.path("events.log"));
  for (std::string line; std::getline(log, line);) {
    auto entry = parse_json(line);
    if (!entry) throw std::runtime_error("unreadable event log line: " + line);
    if (kind.empty() || member(*entry, {"kind"}) == Json(kind)) entries.push_back(std::move(*entry));
  }
  return entries;
}

}  // namespace halvix::test
