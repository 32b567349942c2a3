#include "protocol/json_number_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <system_error>

namespace halvix {
namespace {

// Shortest decimal digits d1d2...dn and the exponent k such that |value| = 0.d1d2...dn * 10^k.
struct ShortestDigits {
  bool negative = false;
  std::string digits;
  int point = 0;  // position of the decimal point counted from the first digit
};

ShortestDigits shortest_digits(double value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string text(buffer, end);
  ShortestDigits out;
  std::size_t at = 0;
  if (text[at] == '-') {
    out.negative = true;
    ++at;
  }
  const auto e = text.find('e');
  for (std::size_t i = at; i < e; ++i) {
    if (text[i] != '.') out.digits.push_back(text[i]);
  }
  while (out.digits.size() > 1 && out.digits.back() == '0') out.digits.pop_back();
  out.point = std::atoi(text.c_str() + e + 1) + 1;
  return out;
}

}  // namespace

std::string format_json_double(double value) {
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
  if (std::fabs(value) < 0x1p53 && value == std::trunc(value)) {
    // Below 2^53 neighbouring doubles lie at most 1 apart, so an integral value's shortest digits are the
    // integer's own: no digit search needed (frames and points are mostly whole numbers).
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(value));
    std::string out(buffer, end);
    out += ".0";
    return out;
  }
  const auto d = shortest_digits(value);
  const int length = static_cast<int>(d.digits.size());
  const int kk = d.point;
  std::string out = d.negative ? "-" : "";
  if (length <= kk && kk <= 16) {
    out += d.digits;
    out.append(kk - length, '0');
    out += ".0";
  } else if (0 < kk && kk <= 16) {
    out += d.digits.substr(0, kk);
    out += '.';
    out += d.digits.substr(kk);
  } else if (-5 < kk && kk <= 0) {
    out += "0.";
    out.append(-kk, '0');
    out += d.digits;
  } else {
    out += d.digits[0];
    if (length > 1) {
      out += '.';
      out += d.digits.substr(1);
    }
    out += 'e';
    out += std::to_string(kk - 1);
  }
  return out;
}

std::string format_plain_double(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
  const auto d = shortest_digits(value);
  const int length = static_cast<int>(d.digits.size());
  std::string out = d.negative ? "-" : "";
  if (d.point <= 0) {
    out += "0.";
    out.append(-d.point, '0');
    out += d.digits;
  } else if (d.point >= length) {
    out += d.digits;
    out.append(d.point - length, '0');
    out += ".0";
  } else {
    out += d.digits.substr(0, d.point);
    out += '.';
    out += d.digits.substr(d.point);
  }
  return out;
}

}  // namespace halvix
