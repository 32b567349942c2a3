// One window of one process, as callers name it: owner pid and start token, window number, frame.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "protocol/expected.hpp"
#include "protocol/json_value.hpp"
#include "protocol/process_identity.hpp"

namespace halvix {

struct Target {
  std::int32_t pid = 0;
  std::string process_start;
  std::uint32_t window_id = 0;
  std::array<double, 4> bounds{};  // x, y, width, height in global screen points

  friend bool operator==(const Target&, const Target&) = default;
};

// Object {"pid","process_start","window_id","bounds"} or the array of the four; only the types are checked
// here. The failure is the reader's text without a position.
Expected<Target, std::string> deserialize_target(const Json& value);
Json serialize_target(const Target& target);

// Whether the target's window belongs to that very process (same pid and start token).
bool belongs_to(const Target& target, const ProcessIdentity& process);

// [x, y, width, height]; a coordinate that is infinite or not a number is written as null.
Json bounds_to_json(double x, double y, double width, double height);
Json bounds_to_json(const std::array<double, 4>& bounds);

}  // namespace halvix
