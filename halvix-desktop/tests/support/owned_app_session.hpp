#pragma once
// The built halvix-desktop on a simulated desktop, having claimed one application of it: observe one of its
// windows and act on an element, then read what reached the desktop from its event log.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/json_value.hpp"
#include "support/interactive_host.hpp"
#include "support/sim_desktop.hpp"
#include "support/temp_dir.hpp"

namespace halvix::test {

class OwnedAppSession {
 public:
  // `description`: the desktop; `pid`: the application to claim, one of its processes. Time runs ten times
  // faster than real time unless `environment` sets HALVIX_SIM_CLOCK_SCALE.
  OwnedAppSession(const std::string& description, std::int32_t pid, std::vector<std::string> environment = {});

  // The window's target as the window list has it now; null when it is not listed.
  Json target(std::uint32_t window_id);
  // A fresh observation of the window (the answer's result).
  Json observe(std::uint32_t window_id);
  // The element whose "identifier" is given (the window itself for an empty one) in a fresh observation.
  Json element(std::uint32_t window_id, std::string_view identifier);
  // Observes the window afresh and acts on that element with `params` ("snapshot_id" and "element_id"
  // added); the whole answer.
  Json act(std::uint32_t window_id, std::string_view identifier, Json params);

  // The desktop's event log entries of one kind ("" for all), oldest first.
  std::vector<Json> events(std::string_view kind = "");
  // The "input" entries: everything this host posted.
  std::vector<Json> inputs() { return events("input"); }

  InteractiveHost& host() { return host_; }
  std::int32_t pid() const { return pid_; }

 private:
  SimDesktopFile desktop_;
  TempDir log_dir_;
  std::int32_t pid_;
  InteractiveHost host_;
};

// The member at a path of object members (null when absent).
const Json& member(const Json& value, std::initializer_list<std::string_view> path);

// Replaces every "{NAME}" in `text` with its value, for description templates.
std::string fill_template(std::string text, const std::vector<std::pair<std::string, std::string>>& values);

}  // namespace halvix::test
