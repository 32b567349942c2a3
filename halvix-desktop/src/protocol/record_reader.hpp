// Reading records (ProcessIdentity, Target) from an already parsed value: an object with exactly the record's
// members in any order, or an array of them in declaration order. Failures are the reader's texts, without
// a position.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/json_value.hpp"

namespace halvix {

using FieldFailure = std::optional<std::string>;

// Reads `value` as the record `name` ("Target") with the given member names; read_field(i, member) reads the
// i-th member and returns its failure. Object members are visited in name order, array elements in order.
FieldFailure read_record(const Json& value, std::string_view name, std::initializer_list<std::string_view> members,
                         const std::function<FieldFailure(std::size_t, const Json&)>& read_field);

FieldFailure read_i32_field(const Json& value, std::int32_t& out);
FieldFailure read_u32_field(const Json& value, std::uint32_t& out);
FieldFailure read_string_field(const Json& value, std::string& out);
FieldFailure read_f64_field(const Json& value, double& out);
// Exactly four numbers.
FieldFailure read_four_f64_field(const Json& value, std::array<double, 4>& out);

}  // namespace halvix
