#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/geometry.hpp"

namespace plat::sim {

// Parses description text, rejecting duplicate members; throws DescriptionError naming where.
nlohmann::json parse_description_text(std::string_view text);

// One value of a description together with its path ("processes[0].app.name"), so every complaint names
// the member it is about. Accessors throw DescriptionError.
class DescriptionNode {
 public:
  DescriptionNode(const nlohmann::json& value, std::string path) : value_(&value), path_(std::move(path)) {}

  [[noreturn]] void fail(std::string_view what) const;
  bool is_object() const { return value_->is_object(); }
  bool is_array() const { return value_->is_array(); }
  bool is_string() const { return value_->is_string(); }
  bool is_bool() const { return value_->is_boolean(); }
  bool is_null() const { return value_->is_null(); }
  bool is_number() const { return value_->is_number(); }

  // Objects.
  void allow_only(std::initializer_list<std::string_view> names) const;
  std::optional<DescriptionNode> member(std::string_view name) const;
  DescriptionNode required(std::string_view name) const;
  std::vector<std::pair<std::string, DescriptionNode>> members() const;
  // Arrays.
  std::vector<DescriptionNode> elements() const;

  // Scalars.
  bool boolean() const;
  std::string string() const;
  std::string nonempty_string() const;
  double number() const;  // finite
  double number(double min, double max) const;
  std::int64_t integer(std::int64_t min, std::int64_t max) const;
  Rect rect() const;    // [x, y, width, height], sizes not negative
  Point point() const;  // [x, y]
  Size size() const;    // [width, height]
  // One of the given words.
  std::string word(std::initializer_list<std::string_view> words) const;

  // Optional members with defaults.
  bool boolean_or(std::string_view name, bool fallback) const;
  std::string string_or(std::string_view name, std::string fallback) const;
  std::int64_t integer_or(std::string_view name, std::int64_t min, std::int64_t max, std::int64_t fallback) const;
  double number_or(std::string_view name, double min, double max, double fallback) const;

 private:
  std::string found() const;
  std::string child_path(std::string_view name) const;
  const nlohmann::json* value_;
  std::string path_;
};

}  // namespace plat::sim
