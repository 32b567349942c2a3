#pragma once
// The peer's report: one JSON object per line on standard output, written whole from any thread.
#include <nlohmann/json.hpp>

namespace webrtc_peer {

void emit(const nlohmann::json& event);

}  // namespace webrtc_peer
