#include "support/observed_app.hpp"

#include <fstream>
#include <stdexcept>

#include "protocol/json_reader.hpp"
#include "protocol/json_writer.hpp"
#include "protocol/target.hpp"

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
  Json processes = description.find("processes") ? *description.find("processes") : Json::array();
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
  desktop_ = std::make_unique<SimDesktopFile>(description.desktop());
  host_ = std::make_unique<InteractiveHost>(std::vector<std::string>{
      desktop_->environment(), "HALVIX_SIM_LOG=" + dir_.path("events.log"),
      "HALVIX_SIM_CLOCK_SCALE=" + std::to_string(clock_scale)},
      dir_.path("stderr.txt"));
  const Json claimed = host_->request(
      "claim", Json::object({{"pid", description.pid},
                             {"process_start", description.start},
                             {"executable", "/Applications/Scratchpad.app/Contents/MacOS/Scratchpad"}}));
  if (!claimed.find("result")) {
    std::ifstream errors(dir_.path("stderr.txt"));
    const std::string text((std::istreambuf_iterator<char>(errors)), std::istreambuf_iterator<char>());
    throw std::runtime_error("claim failed: " + to_compact_json(claimed) + " " + text);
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

std::vector<Json> ObservedApp::log(const std::string& kind) const {
  std::vector<Json> entries;
  std::ifstream file(dir_.path("events.log"));
  for (std::string line; std::getline(file, line);) {
    auto entry = parse_json(line);
    if (!entry) continue;
    const Json* entry_kind = entry->find("kind");
    if (entry_kind && entry_kind->is_string() && entry_kind->as_string() == kind) entries.push_back(std::move(*entry));
  }
  return entries;
}

const Json::Array& observed_elements(const Json& observation) {
  static const Json::Array none;
  const Json* result = observation.find("result");
  const Json* elements = result ? result->find("elements") : observation.find("elements");
  return elements && elements->is_array() ? elements->as_array() : none;
}

std::string element_id(const Json& observation, const std::string& name) {
  for (const Json& element : observed_elements(observation)) {
    for (const char* key : {"identifier", "id"}) {
      const Json* value = element.find(key);
      if (value && value->is_string() && value->as_string() == name) return element.find("id")->as_string();
    }
  }
  return {};
}

}  // namespace halvix::test
