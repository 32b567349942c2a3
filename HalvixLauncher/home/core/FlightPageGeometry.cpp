#include "home/core/FlightPageGeometry.h"

#include <algorithm>

FlightPageFrames flightPageFrames(double width, double height, std::optional<bool> feedOnRight, double diagramMinimum)
{
  const double w = width;
  FlightPageFrames frames;
  frames.header = {0, 0, w, kFlightHeaderHeight};
  frames.statusBar = {0, std::max(height - kFlightStatusHeight, kFlightHeaderHeight), w, kFlightStatusHeight};
  const double available = std::max(height - kFlightHeaderHeight - kFlightStatusHeight, 0.0);
  frames.feedOnRight = feedOnRight.value_or(w > 1040);
  if (frames.feedOnRight) {
    const double f = std::min(std::max(0.42 * w, 190.0), 296.0);
    frames.stage = {0, kFlightHeaderHeight, std::max(w - f, 0.0), available};
    frames.feed = {std::max(w - f, 0.0), kFlightHeaderHeight, std::min(w, f), available};
    return frames;
  }
  // A short page gives the diagram its room first: below that the hub's captions and the cards would run under
  // the feed.
  const double roomLeft = std::max(available - diagramMinimum, kFlightBottomFeedMinimum);
  const double feed = std::min({available, kFlightBottomFeedHeight, roomLeft});
  frames.stage = {0, kFlightHeaderHeight, w, available - feed};
  frames.feed = {0, kFlightHeaderHeight + frames.stage.height, w, feed};
  return frames;
}
