#pragma once
// How a frame crosses the desktop channel: a text header {"bytes":N,"type":"frame"}, then the JPEG in
// binary messages of 16384 bytes (the last one shorter).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "macos/desktop_preconditions.hpp"
#include "protocol/expected.hpp"
#include "protocol/tool_error.hpp"
#include "remote_desktop/peer_connection.hpp"

namespace halvix {

inline constexpr std::size_t kFrameChunkBytes = 16384;

std::string frame_header(std::size_t jpeg_bytes);

// Sends the header, then the chunks, each send done before the next starts; stops at the first failure.
StackError send_frame(DataChannel& channel, std::span<const std::uint8_t> jpeg);

// The body of the frame-capture task: one capture of the main display as the session found it.
Expected<std::vector<std::uint8_t>, ToolError> run_frame_capture(const MainDisplay& display);

}  // namespace halvix
