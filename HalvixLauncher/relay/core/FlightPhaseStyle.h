#pragma once
// How a call phase looks wherever it is shown (feed, header, diagram): one label, one colour, whether the
// observation has ended and whether it ended badly, and the feed's filter class. Colours stay theme tokens
// and are resolved against the appearance only when drawn.
#include <QString>

#include <optional>

#include "kit/core/DynamicColor.h"

// The feed's filter class of a phase.
class FlightFeedCategory {
 public:
  enum Value { live, done, bad };

  constexpr FlightFeedCategory(Value value) : value_(value) {}
  constexpr operator Value() const { return value_; }

  // Exact, case-sensitive raw values "live", "done", "bad".
  static std::optional<FlightFeedCategory> fromRawValue(const QString& raw);
  QString rawValue() const;

 private:
  Value value_;
};

struct FlightPhaseStyle {
  QString label;
  DynColor color;
  bool isFinal = false;
  bool isBad = false;
  FlightFeedCategory feedCategory = FlightFeedCategory::live;

  // Any word outside the nine phases (also "" and the tracker's aliases) is "状态未知". Only "error" reads
  // failedAt: "relay" is a failed hand-over, "machine" and "folder" a failed execution.
  static FlightPhaseStyle resolve(const QString& phase, const std::optional<QString>& failedAt = std::nullopt);

  friend bool operator==(const FlightPhaseStyle&, const FlightPhaseStyle&) = default;
};

// Milliseconds as "N ms" below one second (rounded half away from zero) and "N.N s" from there, with a
// narrow no-break space before the unit and a dot whatever the locale; "—" for absent, NaN, infinite or
// negative values.
QString flightFormatDuration(std::optional<double> milliseconds);
