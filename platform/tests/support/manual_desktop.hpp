#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/sim/clocks.hpp"
#include "platform/sim/desktop.hpp"

// A simulated desktop on a manual clock, with its event log readable as JSON.
struct ManualDesktop {
  std::shared_ptr<plat::sim::ManualClock> clock = std::make_shared<plat::sim::ManualClock>();
  std::shared_ptr<plat::sim::Desktop> desktop;

  explicit ManualDesktop(const std::string& description, std::string log_path = {});
  // Logged entries of one kind (all kinds when empty).
  std::vector<nlohmann::json> log(const std::string& kind = {}) const;
};
