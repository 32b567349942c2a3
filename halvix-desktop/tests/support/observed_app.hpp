#pragma once
// One simulated application with its windows and accessibility tree, served by the real halvix-desktop that
// has claimed it: observe and act requests in a line each, the event log at hand.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/json_value.hpp"
#include "support/interactive_host.hpp"
#include "support/sim_desktop.hpp"
#include "support/temp_dir.hpp"

namespace halvix::test {

struct AppDescription {
  std::int32_t pid = 0;
  std::string start = "1717000000000001";
  Json app = Json::object({{"name", "Scratchpad"}, {"active", true}});  // the process's "app" member
  Json nodes = Json::object();        // accessibility elements by id; "window" is the window's element
  Json application = Json::object();  // the application element (AXWindows defaults to ["window"])
  Json windows = Json::array();       // further window-list entries, in front of the main window
  Json extra = Json::object();        // further top-level members of the description (rules, faults, ...)
  std::uint32_t window_id = 4101;
  bool window_has_element = true;  // the window-list entry is linked to the "window" element
  std::array<double, 4> bounds{100, 100, 800, 600};

  // The description of the simulated desktop holding this application.
  std::string desktop() const;
  Json target() const;
};

// A node with a role, a frame, no children unless given, and further members.
Json ax_node(const char* role, std::array<double, 4> frame, Json members = Json::object());

// An editor window (title "Draft", a document) holding, in this order: a plain text field "plain" (focused),
// a field "upper" that upper-cases what is set, password fields "secret" (role) and "pin" (subrole), buttons
// "save" (sets "status" to "Saved"), "reject" (its press fails with -25200) and "disabled", the static text
// "status" ("Ready"), a slider "slider" with a numeric value and a field "picky" that refuses every value set.
AppDescription sample_editor(std::int32_t pid);

class ObservedApp {
 public:
  // Starts the host on the described desktop (the clock scale given, 1 = real time) and claims the app.
  explicit ObservedApp(const AppDescription& description, double clock_scale = 1.0);
  // Starts the host on any desktop description and claims its process `pid` as the description lists it.
  // `environment` entries ("NAME=value") are added; time runs ten times faster unless they set
  // HALVIX_SIM_CLOCK_SCALE.
  ObservedApp(const std::string& desktop, std::int32_t pid, std::vector<std::string> environment = {});

  Json request(std::string_view method, Json params = Json::object()) { return host_->request(method, std::move(params)); }
  InteractiveHost& host() { return *host_; }
  // The observe answer for the app's window.
  Json observe(const char* mode = nullptr);
  // Observes and returns the snapshot id (empty when observe failed).
  std::string snapshot();
  // act on the element with the identifier (or element id) in a fresh snapshot of the window.
  Json act_fresh(const std::string& element, Json params);
  Json act(const std::string& snapshot_id, const std::string& element_id, Json params);

  // Any window of the claimed process, by its id.
  // Its target as the window list has it now; null when it is not listed.
  Json target(std::uint32_t window_id);
  // A fresh observation of it (the answer's result; throws when observe fails).
  Json observe_window(std::uint32_t window_id);
  // The element with that identifier (or element id) in a fresh observation; null when none.
  Json element(std::uint32_t window_id, const std::string& name);
  // act on that element in a fresh snapshot of the window.
  Json act_fresh(std::uint32_t window_id, const std::string& element, Json params);

  // Event-log entries of one kind ("" for all), in order.
  std::vector<Json> log(std::string_view kind = "") const;

  const AppDescription& description() const { return description_; }

 private:
  void start(const std::string& desktop, std::int32_t pid, std::vector<std::string> environment);

  AppDescription description_;
  TempDir dir_;
  std::unique_ptr<SimDesktopFile> desktop_;
  std::unique_ptr<InteractiveHost> host_;
};

// The "id" of the first element of an observe answer whose "identifier" (or "id") is `name`; empty when none.
std::string element_id(const Json& observation, const std::string& name);
// The element of an observe answer (or its result) whose "identifier" (or "id") is `name`; null when none.
Json find_element(const Json& observation, const std::string& name);
// The elements of an observe answer (empty when it failed).
const Json::Array& observed_elements(const Json& observation);

}  // namespace halvix::test
