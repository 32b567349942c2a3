#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

namespace plat {

// A property-list value as the window server hands it out: its dictionaries may hold members of any type
// (or lack them), and readers must cope with that.
struct CfValue {
  using Array = std::vector<CfValue>;
  using Dictionary = std::map<std::string, CfValue>;
  std::variant<std::monostate, bool, double, std::string, Array, Dictionary> value;

  bool is_number() const { return std::holds_alternative<double>(value); }
  bool is_bool() const { return std::holds_alternative<bool>(value); }
  bool is_string() const { return std::holds_alternative<std::string>(value); }
  bool is_array() const { return std::holds_alternative<Array>(value); }
  bool is_dictionary() const { return std::holds_alternative<Dictionary>(value); }
  const double* number() const { return std::get_if<double>(&value); }
  const bool* boolean() const { return std::get_if<bool>(&value); }
  const std::string* string() const { return std::get_if<std::string>(&value); }
  const Array* array() const { return std::get_if<Array>(&value); }
  const Dictionary* dictionary() const { return std::get_if<Dictionary>(&value); }
  // Member of a dictionary, or nullptr when absent or when this is no dictionary.
  const CfValue* find(const std::string& key) const {
    auto* d = dictionary();
    if (!d) return nullptr;
    auto it = d->find(key);
    return it == d->end() ? nullptr : &it->second;
  }
  bool operator==(const CfValue&) const = default;
};

}  // namespace plat
