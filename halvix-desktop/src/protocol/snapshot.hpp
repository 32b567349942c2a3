// One observation of a window of the owned process, kept by the service for a short time.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/accessibility.hpp"
#include "protocol/json_value.hpp"
#include "protocol/target.hpp"

namespace halvix {

// One observed element: its description as answered ({"id": "e<n>", "role", ...}), kept in its written form
// (the answer shares it, and up to 64 snapshots of 256 elements stay small), and the element itself, which an
// action addresses.
struct SnapshotElement {
  Json::Written description;
  plat::AxElement element;
};

struct Snapshot {
  std::string id;  // the service instance, a hyphen and a counter
  Target target;
  std::optional<Json> window_context;  // the window's context at observation time, when it could be read
  std::vector<SnapshotElement> elements;
  std::chrono::nanoseconds created_at{};  // on the platform clock's monotonic time
};

// Snapshots live 30 s; at most 64 are live at once.
inline constexpr std::chrono::seconds kSnapshotLifetime{30};
inline constexpr std::size_t kMaxLiveSnapshots = 64;

}  // namespace halvix
