#pragma once
// Reassembles the desktop's frames: a text header {"bytes":N,"type":"frame"} followed by binary chunks of
// 16384 bytes (the last one shorter). Each complete frame is checked and decoded as a JPEG.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace webrtc_peer {

class FrameAssembler {
public:
  // Complete frames are written to `frames_dir` as frame-<n>.jpg when it is not empty.
  explicit FrameAssembler(std::string frames_dir);

  // Each returns the events the message produced (possibly none).
  std::vector<nlohmann::json> on_text(std::string_view text);
  std::vector<nlohmann::json> on_binary(std::string_view data);

private:
  nlohmann::json finish_frame();

  std::string frames_dir_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  bool in_frame_ = false;
  std::uint64_t expected_ = 0;
  std::string buffer_;
  std::vector<std::size_t> chunk_sizes_;
  int frames_ = 0;
};

}  // namespace webrtc_peer
