// One observation of a window of the owned process, kept by the service for a short time.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "protocol/json_value.hpp"
#include "protocol/target.hpp"

namespace halvix {

struct Snapshot {
  std::string id;  // the service instance, a hyphen and a counter
  Target target;
  std::optional<Json> window_context;  // the window's context at observation time, when it could be read
  std::vector<Json> elements;          // the observed elements as answered
  std::chrono::nanoseconds created_at{};  // on the platform clock's monotonic time
};

// Snapshots live 30 s.
inline constexpr std::chrono::seconds kSnapshotLifetime{30};

}  // namespace halvix
