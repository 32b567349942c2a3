// How call phases look (label, colour token, flags, feed class) and how call durations read.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kit/core/FlightTheme.h"
#include "relay/core/FlightPhaseStyle.h"

namespace {

TEST(FlightPhaseStyle, PhaseTableWithAndWithoutFailurePlace)
{
  using C = FlightFeedCategory;
  const struct {
    const char* phase;
    std::optional<QString> failedAt;
    const char* label;
    DynColor color;
    bool isFinal, isBad;
    FlightFeedCategory::Value category;
  } rows[] = {
      {"received", std::nullopt, "已接收", FlightTheme::accent, false, false, C::live},
      {"dispatched", std::nullopt, "已下发", FlightTheme::accent, false, false, C::live},
      {"acked", std::nullopt, "已确认 · 排队", FlightTheme::warn, false, false, C::live},
      {"started", std::nullopt, "执行中", FlightTheme::accent, false, false, C::live},
      {"returned", std::nullopt, "已返回", FlightTheme::accent2, true, false, C::done},
      {"returned", "relay", "已返回", FlightTheme::accent2, true, false, C::done},  // ignored outside "error"
      {"delivered", std::nullopt, "已送达", FlightTheme::accent2, true, false, C::done},
      {"error", std::nullopt, "失败", FlightTheme::err, true, true, C::bad},
      {"error", "relay", "下发失败", FlightTheme::err, true, true, C::bad},
      {"error", "Relay", "失败", FlightTheme::err, true, true, C::bad},
      {"error", "machine", "执行失败", FlightTheme::err, true, true, C::bad},
      {"error", "folder", "执行失败", FlightTheme::err, true, true, C::bad},
      {"error", "hub", "失败", FlightTheme::err, true, true, C::bad},
      {"timeout", "relay", "观察超时 · 可能仍在执行", FlightTheme::warn, true, true, C::bad},
      {"canceled", std::nullopt, "观察已取消 · 可能仍在执行", FlightTheme::warn, true, true, C::bad},
      {"request", std::nullopt, "状态未知", FlightTheme::text3, false, false, C::live},  // tracker alias, not styled
      {"response", std::nullopt, "状态未知", FlightTheme::text3, false, false, C::live},
      {"Received", std::nullopt, "状态未知", FlightTheme::text3, false, false, C::live},
      {"", std::nullopt, "状态未知", FlightTheme::text3, false, false, C::live},
  };
  for (const auto& row : rows) {
    const FlightPhaseStyle style = FlightPhaseStyle::resolve(QString::fromUtf8(row.phase), row.failedAt);
    const std::string where = std::string(row.phase) + " / " + row.failedAt.value_or("<none>").toStdString();
    EXPECT_EQ(style.label, QString::fromUtf8(row.label)) << where;
    EXPECT_EQ(style.color, row.color) << where;
    EXPECT_EQ(style.isFinal, row.isFinal) << where;
    EXPECT_EQ(style.isBad, row.isBad) << where;
    EXPECT_EQ(style.feedCategory, row.category) << where;
  }
}

TEST(FlightPhaseStyle, FeedCategoryRawValuesAreExact)
{
  for (const char* raw : {"live", "done", "bad"})
    EXPECT_EQ(FlightFeedCategory::fromRawValue(QString::fromLatin1(raw))->rawValue(), QString::fromLatin1(raw));
  for (const char* raw : {"Live", "", "BAD", "failed"})
    EXPECT_FALSE(FlightFeedCategory::fromRawValue(QString::fromLatin1(raw))) << raw;
}

TEST(FlightPhaseStyle, DurationTexts)
{
  const QString nnbsp = QStringLiteral("\u202F");
  const struct {
    std::optional<double> ms;
    QString text;
  } rows[] = {
      {0.0, "0" + nnbsp + "ms"},
      {-0.0, "0" + nnbsp + "ms"},
      {0.4, "0" + nnbsp + "ms"},
      {12.5, "13" + nnbsp + "ms"},  // halves away from zero
      {999.4, "999" + nnbsp + "ms"},
      {999.5, "1000" + nnbsp + "ms"},  // the unit is chosen before rounding
      {1000.0, "1.0" + nnbsp + "s"},
      {1540.0, "1.5" + nnbsp + "s"},
      {61234.0, "61.2" + nnbsp + "s"},
      {-1.0, QStringLiteral("—")},
      {std::nan(""), QStringLiteral("—")},
      {std::numeric_limits<double>::infinity(), QStringLiteral("—")},
      {-std::numeric_limits<double>::infinity(), QStringLiteral("—")},
      {std::nullopt, QStringLiteral("—")},
  };
  for (const auto& row : rows)
    EXPECT_EQ(flightFormatDuration(row.ms), row.text) << (row.ms ? std::to_string(*row.ms) : "absent");
}

}  // namespace
