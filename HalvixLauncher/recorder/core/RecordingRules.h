#pragma once
// The fixed rules of a recording: its output size, when the last frame is repeated at the stop, and which
// limit ends it.
#include "recorder/core/TaskCard.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>

struct OutputSize {
  int width = 0;
  int height = 0;
  bool operator==(const OutputSize&) const = default;
};

// The window's size in points brought down to at most 1280 on its long side (never enlarged), each side
// rounded down to an even number of at least 2.
OutputSize recordingOutputSize(double width, double height);

// Video times are counted in 1/60000 s from the first frame.
inline constexpr std::int64_t kVideoTimescale = 60000;
// Frames come at most this often; the repeated last frame lasts this long.
inline constexpr std::chrono::nanoseconds kFrameInterval{66'666'667};
inline constexpr std::int64_t kFrameIntervalTicks = kVideoTimescale / 15;

std::int64_t videoTicks(std::chrono::nanoseconds duration);

// How far after the last written frame the stop came, in video ticks, when that is more than one frame
// interval (the last frame is then written again there); nullopt otherwise.
std::optional<std::int64_t> finalFrameOffset(std::chrono::nanoseconds lastWrittenUptime,
                                             std::chrono::nanoseconds endedAt);

inline constexpr std::int64_t kMaximumVideoBytes = 25165824;

// The reason the periodic check stops the recording for, in its order: the task card, then the duration
// since capture began (when it began), then the size of the video (when it can be read); nullopt: go on.
std::optional<QString> limitStopReason(TaskCardVerdict taskCard, std::optional<double> elapsedSeconds,
                                       double durationSeconds, std::optional<std::int64_t> videoBytes);
