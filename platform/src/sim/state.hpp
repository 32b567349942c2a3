#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "action.hpp"
#include "platform/displays.hpp"
#include "platform/geometry.hpp"
#include "platform/process_table.hpp"

// The simulated desktop's state: what the description sets up and what calls and rules change.
namespace plat::sim {

struct Colour {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Colour&) const = default;
};

struct PermissionState {
  bool granted = true;
  bool grant_on_prompt = false;  // the simulated user answers the prompt by granting
  int prompts = 0;
};

struct DisplayState {
  DisplayId id = 0;
  Rect bounds;
  bool main = false;
  bool active = true;
  bool online = true;
  Colour background{30, 30, 36, 255};
};

enum class Life { alive, zombie, gone };

struct ActivationBehaviour {
  bool accept = true;        // what activate() returns
  bool takes_effect = true;  // whether the app really comes to the front
  std::int64_t delay_ms = 0; // how long until it does
};

struct TerminationBehaviour {
  bool accept = true;                       // what terminate() returns
  std::optional<std::int64_t> quit_after_ms = 100;  // nullopt: accepts but never quits
  QuitOutcome outcome = QuitOutcome::exit;
};

struct AppState {
  std::string name;
  std::string bundle_id;  // empty: none
  bool hidden = false;
  bool unhide_result = true;
  ActivationBehaviour activation;
  TerminationBehaviour termination;
  bool accepts_background_keys = false;
  std::int64_t event_latency_ms = 0;
};

struct ProcessState {
  std::int32_t pid = 0;
  ProcessStart start;
  std::string executable;
  bool start_readable = true;
  bool executable_readable = true;
  std::optional<std::int32_t> ppid;
  Life life = Life::alive;
  std::optional<AppState> app;
};

struct State {
  PermissionState accessibility;
  PermissionState screen_capture;
  std::vector<DisplayState> displays;
  std::map<std::int32_t, ProcessState> processes;
  std::optional<std::int32_t> frontmost;  // pid of the active application
  std::string notifier_program = "/usr/bin/osascript";
  std::set<std::string> missing_classes;
  std::optional<double> clock_scale;
  std::vector<TimedChange> schedule;  // sorted by time
};

}  // namespace plat::sim
