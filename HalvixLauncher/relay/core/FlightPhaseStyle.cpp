#include "relay/core/FlightPhaseStyle.h"

#include <charconv>
#include <cmath>

#include "kit/core/FlightTheme.h"

std::optional<FlightFeedCategory> FlightFeedCategory::fromRawValue(const QString& raw)
{
  if (raw == QLatin1String("live"))
    return live;
  if (raw == QLatin1String("done"))
    return done;
  if (raw == QLatin1String("bad"))
    return bad;
  return std::nullopt;
}

QString FlightFeedCategory::rawValue() const
{
  switch (value_) {
  case live:
    return QStringLiteral("live");
  case done:
    return QStringLiteral("done");
  case bad:
    return QStringLiteral("bad");
  }
  return {};
}

namespace {

QString errorLabel(const std::optional<QString>& failedAt)
{
  if (failedAt == QStringLiteral("relay"))
    return QStringLiteral("下发失败");
  if (failedAt == QStringLiteral("machine") || failedAt == QStringLiteral("folder"))
    return QStringLiteral("执行失败");
  return QStringLiteral("失败");
}

// printf's "%.<precision>f" in the C locale, whatever locale the process runs in.
QString fixedDecimal(double value, int precision)
{
  char buffer[400]; // room for the 309 integer digits of the largest double
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
  if (result.ec != std::errc())
    return {};
  return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

}  // namespace

FlightPhaseStyle FlightPhaseStyle::resolve(const QString& phase, const std::optional<QString>& failedAt)
{
  constexpr auto live = FlightFeedCategory::live, done = FlightFeedCategory::done, bad = FlightFeedCategory::bad;
  if (phase == QLatin1String("received"))
    return {QStringLiteral("已接收"), FlightTheme::accent, false, false, live};
  if (phase == QLatin1String("dispatched"))
    return {QStringLiteral("已下发"), FlightTheme::accent, false, false, live};
  if (phase == QLatin1String("acked"))
    return {QStringLiteral("已确认 · 排队"), FlightTheme::warn, false, false, live};
  if (phase == QLatin1String("started"))
    return {QStringLiteral("执行中"), FlightTheme::accent, false, false, live};
  if (phase == QLatin1String("returned"))
    return {QStringLiteral("已返回"), FlightTheme::accent2, true, false, done};
  if (phase == QLatin1String("delivered"))
    return {QStringLiteral("已送达"), FlightTheme::accent2, true, false, done};
  if (phase == QLatin1String("error"))
    return {errorLabel(failedAt), FlightTheme::err, true, true, bad};
  if (phase == QLatin1String("timeout"))
    return {QStringLiteral("观察超时 · 可能仍在执行"), FlightTheme::warn, true, true, bad};
  if (phase == QLatin1String("canceled"))
    return {QStringLiteral("观察已取消 · 可能仍在执行"), FlightTheme::warn, true, true, bad};
  return {QStringLiteral("状态未知"), FlightTheme::text3, false, false, live};
}

QString flightFormatDuration(std::optional<double> milliseconds)
{
  if (!milliseconds || !std::isfinite(*milliseconds) || *milliseconds < 0)
    return QStringLiteral("—");
  const double value = *milliseconds + 0.0; // no "-0" for a negative zero
  if (value < 1000)
    return fixedDecimal(std::round(value), 0) + QStringLiteral("\u202Fms");
  return fixedDecimal(value / 1000, 1) + QStringLiteral("\u202Fs");
}
