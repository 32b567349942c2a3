#pragma once
// Where the flight home page puts its parts: the header on top, the status bar at the bottom, and between them
// the stage (the diagram) beside or above the live feed. Points, y growing downwards.
#include "kit/core/KitGeometry.h"

#include <optional>

struct FlightPageFrames {
  KitRect header, stage, feed, statusBar;
  bool feedOnRight = false;

  friend bool operator==(const FlightPageFrames&, const FlightPageFrames&) = default;
};

inline constexpr double kFlightHeaderHeight = 64;
inline constexpr double kFlightStatusHeight = 28;
// The feed at the bottom: its usual height, and the least it keeps when the diagram needs the room (its header
// and two rows).
inline constexpr double kFlightBottomFeedHeight = 230;
inline constexpr double kFlightBottomFeedMinimum = 140;

// The frames of a page `width` x `height`. `feedOnRight`: the user's choice (true right, false bottom, none
// automatic: right above 1,040 points). At the bottom the feed gives way, down to its minimum, so that the
// stage keeps `diagramMinimum` points (flightDiagramMinimumHeight).
FlightPageFrames flightPageFrames(double width, double height, std::optional<bool> feedOnRight, double diagramMinimum);
