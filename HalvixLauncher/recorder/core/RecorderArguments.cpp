#include "recorder/core/RecorderArguments.h"

#include <QTextBoundaryFinder>

#include <charconv>
#include <cmath>
#include <limits>

namespace {

constexpr int kArgumentCount = 8;
constexpr int kMinimumStartTokenLength = 7;
constexpr int kMaximumSessionIdLength = 256;
constexpr double kMinimumDuration = 1;
constexpr double kMaximumDuration = 180;

// A decimal integer with an optional sign and nothing else; nullopt on any other text or overflow.
std::optional<std::int64_t> decimalInteger(const QString& text, std::int64_t minimum, std::int64_t maximum) {
  QByteArray bytes = text.toLatin1();
  if (text.isEmpty() || bytes.size() != text.size() || text.contains(QChar(u'?'))) return std::nullopt;
  const char* first = bytes.constData();
  const char* last = first + bytes.size();
  bool negative = false;
  if (*first == '+' || *first == '-') {
    negative = *first == '-';
    ++first;
  }
  if (first == last || *first < '0' || *first > '9') return std::nullopt;
  std::uint64_t magnitude = 0;
  auto [end, error] = std::from_chars(first, last, magnitude);
  if (error != std::errc() || end != last) return std::nullopt;
  constexpr std::uint64_t kLimit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (magnitude > kLimit) return std::nullopt;
  const std::int64_t value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  if (value < minimum || value > maximum) return std::nullopt;
  return value;
}

std::optional<double> decimalNumber(const QString& text) {
  QByteArray bytes = text.toLatin1();
  if (text.isEmpty() || bytes.size() != text.size() || text.contains(QChar(u'?'))) return std::nullopt;
  const char* first = bytes.constData();
  const char* last = first + bytes.size();
  if (*first == '+') ++first;
  double value = 0;
  auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last || std::isnan(value)) return std::nullopt;
  return value;
}

bool allNumeric(const QString& text) {
  for (char32_t codePoint : text.toUcs4()) {
    if (!QChar::isDigit(codePoint)) return false;
  }
  return true;
}

}  // namespace

int characterCount(const QString& text) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  int count = 0;
  while (finder.toNextBoundary() > 0) ++count;
  return count;
}

std::optional<RecorderArguments> parseRecorderArguments(const QList<QByteArray>& arguments) {
  if (arguments.size() != kArgumentCount) return std::nullopt;
  auto text = [&arguments](int index) { return QString::fromUtf8(arguments[index]); };
  RecorderArguments parsed;
  const auto pid = decimalInteger(text(0), 2, std::numeric_limits<std::int32_t>::max());
  if (!pid) return std::nullopt;
  parsed.pid = static_cast<std::int32_t>(*pid);
  if (arguments[2].startsWith('-')) return std::nullopt;
  const auto windowId = decimalInteger(text(2), 1, std::numeric_limits<std::uint32_t>::max());
  if (!windowId) return std::nullopt;
  parsed.windowId = static_cast<std::uint32_t>(*windowId);
  const auto duration = decimalNumber(text(5));
  if (!duration || *duration < kMinimumDuration || *duration > kMaximumDuration) return std::nullopt;
  parsed.duration = *duration;
  parsed.processStart = text(1);
  if (!allNumeric(parsed.processStart) || characterCount(parsed.processStart) < kMinimumStartTokenLength) {
    return std::nullopt;
  }
  for (int index : {3, 4, 6}) {
    if (!arguments[index].startsWith('/')) return std::nullopt;
  }
  parsed.outputPath = arguments[3];
  parsed.receiptPath = arguments[4];
  parsed.taskCardPath = arguments[6];
  parsed.taskSessionId = text(7);
  const int sessionLength = characterCount(parsed.taskSessionId);
  if (sessionLength < 1 || sessionLength > kMaximumSessionIdLength) return std::nullopt;
  return parsed;
}
