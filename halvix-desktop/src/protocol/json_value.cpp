#include "protocol/json_value.hpp"

#include <cstdlib>
#include <limits>

namespace halvix {

double Json::as_double() const {
  switch (kind()) {
    case Kind::Unsigned: return static_cast<double>(as_unsigned());
    case Kind::Signed: return static_cast<double>(as_signed());
    case Kind::WideInteger: return std::strtod(as_wide_integer().text.c_str(), nullptr);
    default: return std::get<double>(value_);
  }
}

const Json* Json::find(std::string_view name) const {
  if (!is_object()) return nullptr;
  const auto& members = as_object();
  auto found = members.find(name);
  return found == members.end() ? nullptr : &found->second;
}

Json& Json::operator[](std::string_view name) {
  if (is_null()) value_ = Object{};
  auto& members = as_object();
  auto found = members.find(name);
  if (found != members.end()) return found->second;
  return members.emplace(std::string(name), Json()).first->second;
}

bool Json::integer_in(std::int64_t low, std::int64_t high, std::int64_t& out) const {
  if (is_unsigned()) {
    const auto value = as_unsigned();
    if (high < 0 || value > static_cast<std::uint64_t>(high)) return false;
    if (static_cast<std::int64_t>(value) < low) return false;
    out = static_cast<std::int64_t>(value);
    return true;
  }
  if (is_signed()) {
    const auto value = as_signed();
    if (value < low || value > high) return false;
    out = value;
    return true;
  }
  return false;
}

std::optional<std::uint64_t> Json::non_negative_integer() const {
  if (is_unsigned()) return as_unsigned();
  if (is_wide_integer() && !as_wide_integer().negative()) return std::numeric_limits<std::uint64_t>::max();
  return std::nullopt;
}

}  // namespace halvix
