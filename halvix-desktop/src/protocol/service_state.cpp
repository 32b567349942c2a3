#include "protocol/service_state.hpp"

#include <unistd.h>

#include <algorithm>

#include "platform/platform.hpp"

namespace halvix {

std::string make_service_instance(std::int32_t pid, std::int64_t wall_nanoseconds) {
  return std::to_string(pid) + "-" + std::to_string(std::max<std::int64_t>(wall_nanoseconds, 0));
}

ServiceState make_service_state() {
  ServiceState state;
  state.service_instance = make_service_instance(static_cast<std::int32_t>(::getpid()), plat::current().clock().wall_now().count());
  return state;
}

std::string next_sequence_id(ServiceState& state) {
  return state.service_instance + "-" + std::to_string(++state.sequence);
}

void forget_process_snapshots(ServiceState& state, std::int32_t pid, const std::string& process_start) {
  std::erase_if(state.snapshots, [&](const auto& entry) {
    return entry.second.target.pid == pid && entry.second.target.process_start == process_start;
  });
}

void expire_snapshots(ServiceState& state) {
  const auto now = plat::current().clock().monotonic_now();
  std::erase_if(state.snapshots,
                [&](const auto& entry) { return now - entry.second.created_at >= kSnapshotLifetime; });
}

}  // namespace halvix
