#pragma once
// The recorder's private copy of a stream frame: the video and the snapshots use it, never the stream's
// own buffer.
#include "platform/window_stream.hpp"

#include <memory>

// A copy with rows of exactly width * 4 bytes, taken row by row (each buffer with its own row length);
// nullptr when the frame is empty or its rows are shorter than its width.
std::shared_ptr<const plat::WindowStreamFrame> copyFrame(const plat::WindowStreamFrame& source);
