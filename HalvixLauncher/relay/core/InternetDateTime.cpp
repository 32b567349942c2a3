#include "relay/core/InternetDateTime.h"

#include <QDateTime>

#include <cmath>

namespace {

// Reads exactly `count` decimal digits at `position`, advancing it.
std::optional<int> digits(QStringView text, qsizetype& position, int count) {
  if (position + count > text.size()) return std::nullopt;
  int value = 0;
  for (int index = 0; index < count; ++index) {
    const QChar character = text[position + index];
    if (character < u'0' || character > u'9') return std::nullopt;
    value = value * 10 + (character.unicode() - u'0');
  }
  position += count;
  return value;
}

bool expect(QStringView text, qsizetype& position, char16_t character) {
  if (position >= text.size() || text[position] != character) return false;
  ++position;
  return true;
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian calendar).
qint64 daysFromCivil(qint64 year, unsigned month, unsigned day) {
  year -= month <= 2 ? 1 : 0;
  const qint64 era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<qint64>(dayOfEra) - 719468;
}

}  // namespace

std::optional<FlightTime> readInternetDateTime(QStringView text) {
  qsizetype position = 0;
  const auto year = digits(text, position, 4);
  if (!year || !expect(text, position, u'-')) return std::nullopt;
  const auto month = digits(text, position, 2);
  if (!month || *month < 1 || *month > 12 || !expect(text, position, u'-')) return std::nullopt;
  const auto day = digits(text, position, 2);
  if (!day || *day < 1 || *day > daysInMonth(*year, *month) || !expect(text, position, u'T')) return std::nullopt;
  const auto hour = digits(text, position, 2);
  if (!hour || *hour > 23 || !expect(text, position, u':')) return std::nullopt;
  const auto minute = digits(text, position, 2);
  if (!minute || *minute > 59 || !expect(text, position, u':')) return std::nullopt;
  const auto second = digits(text, position, 2);
  if (!second || *second > 59) return std::nullopt;

  int milliseconds = 0;
  if (position < text.size() && text[position] == u'.') {
    ++position;
    int fractionDigits = 0;
    while (position < text.size() && text[position] >= u'0' && text[position] <= u'9') {
      if (fractionDigits < 3) milliseconds = milliseconds * 10 + (text[position].unicode() - u'0');
      ++fractionDigits;
      ++position;
    }
    if (fractionDigits == 0) return std::nullopt;
    for (int scale = fractionDigits; scale < 3; ++scale) milliseconds *= 10;
  }

  int offsetSeconds = 0;
  if (position >= text.size()) return std::nullopt;
  if (text[position] == u'Z') {
    ++position;
  } else if (text[position] == u'+' || text[position] == u'-') {
    const int sign = text[position] == u'-' ? -1 : 1;
    ++position;
    const auto offsetHours = digits(text, position, 2);
    if (!offsetHours || *offsetHours > 23 || !expect(text, position, u':')) return std::nullopt;
    const auto offsetMinutes = digits(text, position, 2);
    if (!offsetMinutes || *offsetMinutes > 59) return std::nullopt;
    offsetSeconds = sign * (*offsetHours * 3600 + *offsetMinutes * 60);
  } else {
    return std::nullopt;
  }
  if (position != text.size()) return std::nullopt;

  const qint64 seconds = daysFromCivil(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day)) * 86400 +
                         *hour * 3600 + *minute * 60 + *second - offsetSeconds;
  // Whole milliseconds first, so equal texts give equal instants and 1 ms apart stays 1 ms apart.
  return static_cast<FlightTime>(seconds * 1000 + milliseconds) / 1000.0;
}

std::optional<FlightTime> readJsonDate(const QJsonValue& value) {
  if (!value.isString()) return std::nullopt;
  return readInternetDateTime(QStringView(value.toString()));
}

QString formatInternetDateTime(FlightTime time) {
  const qint64 milliseconds = static_cast<qint64>(std::llround(time * 1000.0));
  return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC).toString(Qt::ISODateWithMs);
}
