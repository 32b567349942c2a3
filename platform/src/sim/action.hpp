#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "platform/displays.hpp"
#include "platform/geometry.hpp"

// Changes that rules, the schedule and tests apply to the simulated desktop.
namespace plat::sim {

struct SetPermission {
  bool screen_capture = false;  // else accessibility
  bool granted = true;
};

struct ChangeDisplay {
  DisplayId id = 0;
  std::optional<Rect> bounds;
  std::optional<bool> active;
  std::optional<bool> online;
};

struct SetFrontmost {
  std::optional<std::int32_t> pid;  // nullopt: no application is active
  bool own_process = false;         // this host process itself comes to the front
};

enum class QuitOutcome { exit, zombie, reuse_pid };

// The process ends: it exits, stays a zombie, or its pid now belongs to a new process.
struct QuitProcess {
  std::int32_t pid = 0;
  QuitOutcome outcome = QuitOutcome::exit;
};

using Action = std::variant<SetPermission, ChangeDisplay, SetFrontmost, QuitProcess>;

// Actions that run once the desktop's clock reaches `at_ms` after load.
struct TimedChange {
  double at_ms = 0;
  std::vector<Action> actions;
};

}  // namespace plat::sim
