#include "support/observed_app.hpp"

#include <fstream>
#include <stdexcept>

#include "protocol/json_reader.hpp"
#include "protocol/json_writer.hpp"
#include "protocol/target.hpp"
#include "support/files.hpp"

namespace halvix::test {

Json ax_node(const char* role, std::array<double, 4> frame, Json members) {
  members["AXRole"] = role;
  members["frame"] = Json::array({frame[0], frame[1], frame[2], frame[3]});
  if (!members.find("children") && !members.find("AXChildren")) members["children"] = Json::array();
  return members;
}

AppDescription sample_editor(std::int32_t pid) {
  AppDescription app;
  app.pid = pid;
  const Json text_settable = Json::array({"AXValue", "AXSelectedText"});
  app.application = Json::object({{"focused", "plain"}});
  app.nodes = Json::object({
      {"window", Json::object({{"AXRole", "AXWindow"},
                               {"AXSubrole", "AXStandardWindow"},
                               {"AXTitle", "Draft"},
                               {"AXDocument", "file:///Users/me/draft.txt"},
                               {"AXModal", false},
                               {"AXMinimized", false},
                               {"children", Json::array({"plain", "upper", "secret", "pin", "save", "reject",
                                                         "disabled", "status", "slider", "picky"})}})},
      {"plain", ax_node("AXTextField", {120, 140, 300, 24},
                        Json::object({{"AXIdentifier", "plain"}, {"AXValue", ""}, {"AXEnabled", true},
                                      {"settable", text_settable}}))},
      {"upper", ax_node("AXTextField", {120, 180, 300, 24},
                        Json::object({{"AXIdentifier", "upper"}, {"AXValue", ""}, {"transform", "upper"},
                                      {"settable", text_settable}}))},
      {"secret", ax_node("AXSecureTextField", {120, 220, 300, 24},
                         Json::object({{"AXIdentifier", "secret"}, {"AXValue", ""}, {"settable", text_settable}}))},
      {"pin", ax_node("AXTextField", {120, 260, 300, 24},
                      Json::object({{"AXIdentifier", "pin"}, {"AXSubrole", "AXSecureTextField"}, {"AXValue", ""},
                                    {"settable", text_settable}}))},
      {"save", ax_node("AXButton", {600, 600, 80, 30},
                       Json::object({{"AXIdentifier", "save"},
                                     {"AXTitle", "Save"},
                                     {"AXEnabled", true},
                                     {"actions", Json::object({{"AXPress", Json::object({
                                          {"result", 0},
                                          {"do", Json::array({Json::object({{"setAttribute",
                                              Json::object({{"node", "status"}, {"attribute", "AXValue"},
                                                            {"value", "Saved"}})}})})}})}})}}))},
      {"reject", ax_node("AXButton", {700, 600, 80, 30},
                         Json::object({{"AXIdentifier", "reject"}, {"AXTitle", "Reject"},
                                       {"actions", Json::object({{"AXPress", -25200}})}}))},
      {"disabled", ax_node("AXButton", {800, 600, 80, 30},
                           Json::object({{"AXIdentifier", "disabled"}, {"AXTitle", "Later"}, {"AXEnabled", false},
                                         {"actions", Json::object({{"AXPress", 0}})}}))},
      {"status", ax_node("AXStaticText", {120, 640, 300, 20},
                         Json::object({{"AXIdentifier", "status"}, {"AXValue", "Ready"}}))},
      {"picky", ax_node("AXTextField", {120, 340, 300, 24},
                        Json::object({{"AXIdentifier", "picky"},
                                      {"AXValue", ""},
                                      {"transform", Json::object({{"reject", -25201}})},
                                      {"settable", text_settable}}))},
      {"slider", ax_node("AXSlider", {120, 300, 200, 20},
                         Json::object({{"AXIdentifier", "slider"}, {"AXValue", 5}, {"AXDescription", "Volume"}}))},
  });
  return app;
}

Json AppDescription::target() const {
  return serialize_target(Target{pid, start, window_id, bounds});
}

std::string AppDescription::desktop() const {
  Json application_element = application;
  if (!application_element.find("windows")) application_element["windows"] = Json::array({"window"});
  Json description = extra;
  Json processes = description.find("processes") ? member(description, {"processes"}) : Json::array();
  processes.as_array().insert(processes.as_array().begin(),
                              Json::object({{"pid", pid},
                                            {"start", start},
                                            {"executable", "/Applications/Scratchpad.app/Contents/MacOS/Scratchpad"},
                                            {"app", app}}));
  description["processes"] = std::move(processes);
  description["ax"] = Json::object({{std::to_string(pid), Json::object({{"application", application_element},
                                                                        {"nodes", nodes}})}});
  Json window_list = windows;
  Json main_window = Json::object({{"id", window_id}, {"pid", pid}, {"bounds", bounds_to_json(bounds)}});
  if (window_has_element) main_window["ax"] = "window";
  window_list.as_array().push_back(std::move(main_window));
  description["windows"] = std::move(window_list);
  return to_compact_json(description);
}

ObservedApp::ObservedApp(const AppDescription& description, double clock_scale) : description_(description) {
  start(description.desktop(), description.pid, {"HALVIX_SIM_CLOCK_SCALE=" + std::to_string(clock_scale)});
}

ObservedApp::ObservedApp(const std::string& desktop, std::int32_t pid, std::vector<std::string> environment) {
  description_.pid = pid;
  environment.insert(environment.begin(), "HALVIX_SIM_CLOCK_SCALE=10");  // later entries win
  start(desktop, pid, std::move(environment));
}

void ObservedApp::start(const std::string& desktop, std::int32_t pid, std::vector<std::string> environment) {
  // The claim carries the identity the description gives the process.
  const auto parsed = parse_json(desktop);
  if (!parsed) throw std::runtime_error("unreadable desktop description");
  Json claim;
  for (const Json& process : member(*parsed, {"processes"}).as_array()) {
    if (member(process, {"pid"}) == Json(pid)) {
      claim = Json::object({{"pid", pid},
                            {"process_start", member(process, {"start"})},
                            {"executable", member(process, {"executable"})}});
    }
  }
  if (claim.is_null()) throw std::runtime_error("the description has no process " + std::to_string(pid));

  desktop_ = std::make_unique<SimDesktopFile>(desktop);
  environment.push_back(desktop_->environment());
  environment.push_back("HALVIX_SIM_LOG=" + dir_.path("events.log"));
  host_ = std::make_unique<InteractiveHost>(std::move(environment), dir_.path("stderr.txt"));
  const Json claimed = host_->request("claim", std::move(claim));
  if (!claimed.find("result")) {
    throw std::runtime_error("claim failed: " + to_compact_json(claimed) + " " + read_file(dir_.path("stderr.txt")));
  }
}

Json ObservedApp::observe(const char* mode) {
  Json params = Json::object({{"target", description_.target()}});
  if (mode) params["mode"] = mode;
  return host_->request("observe", std::move(params));
}

std::string ObservedApp::snapshot() {
  const Json result = answer_result(observe());
  const Json* id = result.find("snapshot_id");
  return id && id->is_string() ? id->as_string() : std::string();
}

Json ObservedApp::act(const std::string& snapshot_id, const std::string& element_id, Json params) {
  params["snapshot_id"] = snapshot_id;
  params["element_id"] = element_id;
  return host_->request("act", std::move(params));
}

Json ObservedApp::act_fresh(const std::string& element, Json params) {
  const Json observation = observe();
  const Json result = answer_result(observation);
  const Json* id = result.find("snapshot_id");
  if (!id) throw std::runtime_error("observe failed: " + to_compact_json(observation));
  return act(id->as_string(), element_id(result, element), std::move(params));
}

Json ObservedApp::target(std::uint32_t window_id) {
  const Json answer = host_->request("targets");
  for (const Json& entry : member(answer, {"result", "targets"}).as_array()) {
    if (member(entry, {"target", "window_id"}) == Json(window_id)) return member(entry, {"target"});
  }
  return nullptr;
}

Json ObservedApp::observe_window(std::uint32_t window_id) {
  const Json answer = host_->request("observe", Json::object({{"target", target(window_id)}}));
  const Json result = answer_result(answer);
  if (result.is_null()) throw std::runtime_error("observe refused: " + to_compact_json(answer));
  return result;
}

Json ObservedApp::element(std::uint32_t window_id, const std::string& name) {
  return find_element(observe_window(window_id), name);
}

Json ObservedApp::act_fresh(std::uint32_t window_id, const std::string& element, Json params) {
  const Json observation = observe_window(window_id);
  const Json found = find_element(observation, element);
  if (found.is_null()) throw std::runtime_error("no element " + element + " in " + to_compact_json(observation));
  return act(member(observation, {"snapshot_id"}).as_string(), member(found, {"id"}).as_string(), std::move(params));
}

std::vector<Json> ObservedApp::log(std::string_view kind) const {
  std::vector<Json> entries;
  std::ifstream file(dir_.path("events.log"));
  for (std::string line; std::getline(file, line);) {
    auto entry = parse_json(line);
    if (!entry) continue;
    if (kind.empty() || member(*entry, {"kind"}) == Json(kind)) entries.push_back(std::move(*entry));
  }
  return entries;
}

const Json::Array& observed_elements(const Json& observation) {
  static const Json::Array none;
  const Json* result = observation.find("result");
  const Json* elements = result ? result->find("elements") : observation.find("elements");
  return elements && elements->is_array() ? elements->as_array() : none;
}

Json find_element(const Json& observation, const std::string& name) {
  for (const Json& element : observed_elements(observation)) {
    for (const char* key : {"identifier", "id"}) {
      const Json* value = element.find(key);
      if (value && value->is_string() && value->as_string() == name) return element;
    }
  }
  return nullptr;
}

std::string element_id(const Json& observation, const std::string& name) {
  const Json found = find_element(observation, name);
  return found.is_null() ? std::string() : member(found, {"id"}).as_string();
}

}  // namespace halvix::test
