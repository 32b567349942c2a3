// The request loop's whole state, owned by the worker thread; no other thread touches it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>

#include "protocol/process_identity.hpp"
#include "protocol/snapshot.hpp"
#include "protocol/unique_fd.hpp"

namespace halvix {

struct ReplayEntry {
  std::array<unsigned char, 32> fingerprint{};  // SHA-256 of the compact [method, params] text
  std::string envelope;                          // the answer line as first written, without its line feed
};

struct ServiceState {
  std::string service_instance;
  std::optional<ProcessIdentity> owner;
  std::map<std::string, Snapshot> snapshots;
  std::unordered_map<std::string, ReplayEntry> replay_cache;
  std::uint64_t sequence = 0;
  std::uint64_t cached_bytes = 0;  // never decreases
  UniqueFd ownership_lock_fd;
  UniqueFd capture_lock_fd;
  bool input_unconfirmed = false;
};

// A fresh state: the service instance is this process's pid, a hyphen and the start-up time in
// nanoseconds since the Unix epoch (0 before it).
ServiceState make_service_state();
std::string make_service_instance(std::int32_t pid, std::int64_t wall_nanoseconds);

// The service instance, a hyphen and the next counter value (the first is 1).
std::string next_sequence_id(ServiceState& state);

// Drops every snapshot taken of the given process.
void forget_process_snapshots(ServiceState& state, std::int32_t pid, const std::string& process_start);

// Drops every snapshot 30 s old or older.
void expire_snapshots(ServiceState& state);

}  // namespace halvix
