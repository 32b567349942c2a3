#include "protocol/record_reader.hpp"

#include <limits>
#include <vector>

#include "protocol/reader_error.hpp"

namespace halvix {

namespace text = reader_text;

namespace {

using ItemReader = std::function<FieldFailure(std::size_t, const Json&)>;

// Exactly `count` items, each read in order; `expected` names what a short array should have held.
FieldFailure read_items(const Json::Array& items, std::size_t count, std::string_view expected,
                        const ItemReader& read_item) {
  for (std::size_t i = 0; i < count; ++i) {
    if (i >= items.size()) return text::invalid_length(i, expected);
    if (auto failure = read_item(i, items[i])) return failure;
  }
  if (items.size() > count) return text::invalid_length(items.size(), "fewer elements in array");
  return std::nullopt;
}

}  // namespace

FieldFailure read_record(const Json& value, std::string_view name, std::initializer_list<std::string_view> members,
                         const std::function<FieldFailure(std::size_t, const Json&)>& read_field) {
  const std::vector<std::string_view> names(members);
  if (value.is_object()) {
    std::vector<bool> seen(names.size(), false);
    for (const auto& [member_name, member] : value.as_object()) {
      std::size_t index = 0;
      while (index < names.size() && names[index] != member_name) ++index;
      if (index == names.size()) return text::unknown_field(member_name, members);
      if (auto failure = read_field(index, member)) return failure;
      seen[index] = true;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (!seen[i]) return text::missing_field(names[i]);
    }
    return std::nullopt;
  }
  if (value.is_array()) {
    return read_items(value.as_array(), names.size(),
                      "struct " + std::string(name) + " with " + std::to_string(names.size()) + " elements",
                      read_field);
  }
  return text::invalid_type(text::found(value), "struct " + std::string(name));
}

namespace {

FieldFailure read_integer(const Json& value, std::int64_t low, std::int64_t high, std::string_view expected,
                          std::int64_t& out) {
  if (!value.is_integer()) return text::invalid_type(text::found(value), expected);
  if (!value.integer_in(low, high, out)) return text::invalid_value(text::found(value), expected);
  return std::nullopt;
}

}  // namespace

FieldFailure read_i32_field(const Json& value, std::int32_t& out) {
  std::int64_t wide = 0;
  auto failure = read_integer(value, std::numeric_limits<std::int32_t>::min(),
                              std::numeric_limits<std::int32_t>::max(), "i32", wide);
  if (!failure) out = static_cast<std::int32_t>(wide);
  return failure;
}

FieldFailure read_u32_field(const Json& value, std::uint32_t& out) {
  std::int64_t wide = 0;
  auto failure = read_integer(value, 0, std::numeric_limits<std::uint32_t>::max(), "u32", wide);
  if (!failure) out = static_cast<std::uint32_t>(wide);
  return failure;
}

FieldFailure read_string_field(const Json& value, std::string& out) {
  if (!value.is_string()) return text::invalid_type(text::found(value), "a string");
  out = value.as_string();
  return std::nullopt;
}

FieldFailure read_f64_field(const Json& value, double& out) {
  if (!value.is_number()) return text::invalid_type(text::found(value), "f64");
  out = value.as_double();
  return std::nullopt;
}

FieldFailure read_four_f64_field(const Json& value, std::array<double, 4>& out) {
  static constexpr std::string_view expected = "an array of length 4";
  if (!value.is_array()) return text::invalid_type(text::found(value), expected);
  return read_items(value.as_array(), out.size(), expected,
                    [&](std::size_t i, const Json& item) { return read_f64_field(item, out[i]); });
}

}  // namespace halvix
