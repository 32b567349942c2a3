#include "remote_desktop/frame_stream.hpp"

#include <algorithm>

#include "macos/display_capture.hpp"
#include "protocol/json_writer.hpp"

namespace halvix {

std::string frame_header(std::size_t jpeg_bytes) {
  return to_compact_json(Json::object({{"bytes", static_cast<std::uint64_t>(jpeg_bytes)}, {"type", "frame"}}));
}

StackError send_frame(DataChannel& channel, std::span<const std::uint8_t> jpeg) {
  if (auto failure = channel.send_text(frame_header(jpeg.size()))) return failure;
  for (std::size_t offset = 0; offset < jpeg.size(); offset += kFrameChunkBytes) {
    const auto chunk = jpeg.subspan(offset, std::min(kFrameChunkBytes, jpeg.size() - offset));
    if (auto failure = channel.send_binary(std::as_bytes(chunk))) return failure;
  }
  return std::nullopt;
}

Expected<std::vector<std::uint8_t>, ToolError> run_frame_capture(const MainDisplay& display) {
  return capture_main_display(display.id, display.bounds);
}

}  // namespace halvix
