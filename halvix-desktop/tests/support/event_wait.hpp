#pragma once
// Waiting for the simulated desktop to log something: timed changes are applied lazily, so while waiting the
// host is asked something cheap now and then, which lets its desktop catch up with the clock.

#include <chrono>
#include <functional>
#include <optional>
#include <string_view>

#include "protocol/json_value.hpp"
#include "support/observed_app.hpp"

namespace halvix::test {

// The first entry of that kind the predicate accepts, or none after `limit` of real time.
std::optional<Json> wait_for_event(ObservedApp& app, std::string_view kind, const std::function<bool(const Json&)>& accept,
                                   std::chrono::milliseconds limit = std::chrono::seconds(30));

}  // namespace halvix::test
