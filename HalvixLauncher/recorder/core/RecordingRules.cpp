#include "recorder/core/RecordingRules.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kLongestSide = 1280;

int evenSide(double side) {
  const auto whole = static_cast<int>(std::floor(side));
  return std::max(2, whole - whole % 2);
}
}  // namespace

OutputSize recordingOutputSize(double width, double height) {
  const double scale = std::min(kLongestSide / std::max(width, height), 1.0);
  return {evenSide(width * scale), evenSide(height * scale)};
}

std::int64_t videoTicks(std::chrono::nanoseconds duration) {
  return static_cast<std::int64_t>(std::llround(static_cast<double>(duration.count()) * kVideoTimescale / 1e9));
}

std::optional<std::int64_t> finalFrameOffset(std::chrono::nanoseconds lastWrittenUptime,
                                             std::chrono::nanoseconds endedAt) {
  if (endedAt <= lastWrittenUptime) return std::nullopt;
  const auto gap = endedAt - lastWrittenUptime;
  if (gap * 15 <= std::chrono::seconds(1)) return std::nullopt;
  return videoTicks(gap);
}

std::optional<QString> limitStopReason(TaskCardVerdict taskCard, std::optional<double> elapsedSeconds,
                                       double durationSeconds, std::optional<std::int64_t> videoBytes) {
  if (taskCard == TaskCardVerdict::unavailable) return QStringLiteral("task_status_unavailable");
  if (taskCard == TaskCardVerdict::finished) return QStringLiteral("task_finished");
  if (elapsedSeconds && *elapsedSeconds >= durationSeconds) return QStringLiteral("duration_limit");
  if (videoBytes && *videoBytes >= kMaximumVideoBytes) return QStringLiteral("size_limit");
  return std::nullopt;
}
