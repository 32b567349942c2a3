#include "peer_output.hpp"

#include <cstdio>
#include <mutex>

namespace webrtc_peer {

void emit(const nlohmann::json& event) {
  static std::mutex mutex;
  const std::string line = event.dump() + "\n";
  std::lock_guard lock(mutex);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

}  // namespace webrtc_peer
