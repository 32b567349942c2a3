#pragma once
// A recorded frame as a PNG, for snapshot answers.
#include "platform/window_stream.hpp"

#include <QByteArray>

#include <optional>

struct SnapshotImage {
  enum class Fault { none, unavailable, writeFailed };
  Fault fault = Fault::none;
  int width = 0;
  int height = 0;
  QByteArray png;
};

inline constexpr qsizetype kMaximumSnapshotBytes = 5242880;

// Renders the BGRA frame and encodes it; a PNG above kMaximumSnapshotBytes is a write failure.
SnapshotImage encodeSnapshot(const plat::WindowStreamFrame& frame);
