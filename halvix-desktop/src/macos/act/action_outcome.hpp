// The result of a successful act: what was dispatched and whether its effect was read back.
#pragma once

#include "macos/act/action.hpp"
#include "protocol/json_value.hpp"
#include "protocol/snapshot.hpp"

namespace halvix {

// {"confirmed", "deliveryAccepted", "dispatch": "attempted", "effect": "confirmed"|"unverified",
//  "execution": {"phase": "terminal"}, "nativeCode", "snapshot_id", "target", "via"}
Json action_outcome(const ActionEffect& effect, const Snapshot& snapshot);

}  // namespace halvix
