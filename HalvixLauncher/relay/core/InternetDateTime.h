#pragma once
// Internet date-time texts as the relay writes them: "2026-03-01T10:00:00Z", "2026-03-01T10:00:00.250+08:00".
// The reader is strict: the zone designator is required (a text without one is no date), the calendar
// fields must exist, and a fraction is kept to the millisecond (further digits are cut off).
#include "relay/core/FlightTopologySnapshot.h"

#include <QJsonValue>
#include <QString>
#include <QStringView>

#include <optional>

std::optional<FlightTime> readInternetDateTime(QStringView text);
// Only a string value can hold a date.
std::optional<FlightTime> readJsonDate(const QJsonValue& value);

// The UTC form with milliseconds, "2026-03-01T10:00:00.250Z".
QString formatInternetDateTime(FlightTime time);
