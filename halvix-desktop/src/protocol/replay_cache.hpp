// The replay cache's rules: how a request is fingerprinted and when the cache is full.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "protocol/json_value.hpp"
#include "protocol/service_state.hpp"

namespace halvix {

// Full at 64 MiB of cached answer text or 4,096 entries; nothing is ever evicted.
inline constexpr std::uint64_t kReplayCacheByteBudget = 64ull * 1024 * 1024;
inline constexpr std::size_t kReplayCacheEntryBudget = 4096;

// The compact JSON text of [method, params] (members sorted, so their order in the request does not matter;
// 1 and 1.0 differ), kept as its SHA-256 digest so that large params cost no memory.
std::array<unsigned char, 32> request_fingerprint(std::string_view method, const Json& params);

bool replay_cache_full(const ServiceState& state);

}  // namespace halvix
