#pragma once
// The five numbers of the flight home's header; an absent one is shown as "—".
#include <optional>

struct FlightHeaderMetrics {
  std::optional<int> clients;  // AI client nodes online
  std::optional<int> machines;  // machine nodes online
  std::optional<int> inFlight;  // calls in flight
  std::optional<int> lastMinute;  // calls started within the last 60 s
  std::optional<double> averageMs;  // mean duration of the calls that ended within the last 300 s

  friend bool operator==(const FlightHeaderMetrics&, const FlightHeaderMetrics&) = default;
};
