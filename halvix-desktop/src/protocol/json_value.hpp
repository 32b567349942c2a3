// The host's JSON value. Numbers keep their kind: a number written without fraction or exponent is an integer
// whatever its size (unsigned when non-negative and below 2^64, signed when negative and from -2^63, a wide
// integer beyond both; "-0" is the unsigned 0), anything with a fraction or exponent is a double. Object
// members are kept sorted by name in byte order, which is also the order the writer emits them in.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace halvix {

class Json {
 public:
  using Array = std::vector<Json>;
  using Object = std::map<std::string, Json, std::less<>>;

  enum class Kind { Null, Bool, Unsigned, Signed, Double, String, Array, Object, WideInteger, Written };

  // An integer outside the 64-bit kinds, kept as written: an optional '-' and its decimal digits.
  struct WideInteger {
    std::string text;
    bool negative() const { return !text.empty() && text.front() == '-'; }
    friend bool operator==(const WideInteger&, const WideInteger&) = default;
  };

  // A value already in compact form, written out as it is: a document that is answered again and again is
  // built and written once and shared, never copied member by member.
  struct Written {
    std::shared_ptr<const std::string> text;
    friend bool operator==(const Written& a, const Written& b) { return *a.text == *b.text; }
  };

  Json() = default;
  Json(std::nullptr_t) {}
  Json(bool value) : value_(value) {}
  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  Json(T number) {
    if constexpr (std::is_signed_v<T>) {
      if (number < 0) {
        value_ = static_cast<std::int64_t>(number);
        return;
      }
    }
    value_ = static_cast<std::uint64_t>(number);
  }
  Json(double number) : value_(number) {}
  Json(const char* text) : value_(std::string(text)) {}
  Json(std::string text) : value_(std::move(text)) {}
  Json(std::string_view text) : value_(std::string(text)) {}
  Json(Array items) : value_(std::move(items)) {}
  Json(Object members) : value_(std::move(members)) {}
  Json(WideInteger number) : value_(std::move(number)) {}
  Json(Written written) : value_(std::move(written)) {}

  static Json array(std::initializer_list<Json> items = {}) { return Json(Array(items)); }
  static Json object(std::initializer_list<std::pair<const std::string, Json>> members = {}) {
    return Json(Object(members));
  }

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  bool is_null() const { return kind() == Kind::Null; }
  bool is_bool() const { return kind() == Kind::Bool; }
  bool is_unsigned() const { return kind() == Kind::Unsigned; }
  bool is_signed() const { return kind() == Kind::Signed; }
  bool is_wide_integer() const { return kind() == Kind::WideInteger; }
  bool is_integer() const { return is_unsigned() || is_signed() || is_wide_integer(); }
  bool is_double() const { return kind() == Kind::Double; }
  bool is_number() const { return is_integer() || is_double(); }
  bool is_string() const { return kind() == Kind::String; }
  bool is_array() const { return kind() == Kind::Array; }
  bool is_object() const { return kind() == Kind::Object; }

  bool as_bool() const { return std::get<bool>(value_); }
  std::uint64_t as_unsigned() const { return std::get<std::uint64_t>(value_); }
  std::int64_t as_signed() const { return std::get<std::int64_t>(value_); }
  // Any number as a double (integers converted).
  double as_double() const;
  const WideInteger& as_wide_integer() const { return std::get<WideInteger>(value_); }
  const Written& as_written() const { return std::get<Written>(value_); }
  const std::string& as_string() const { return std::get<std::string>(value_); }
  const Array& as_array() const { return std::get<Array>(value_); }
  Array& as_array() { return std::get<Array>(value_); }
  const Object& as_object() const { return std::get<Object>(value_); }
  Object& as_object() { return std::get<Object>(value_); }

  // The member of an object, or nullptr when absent or when this is not an object.
  const Json* find(std::string_view name) const;
  // The member of an object, created as null when absent; a null value becomes an empty object first.
  Json& operator[](std::string_view name);

  // The value when it is a JSON integer (no fraction, no exponent) inside [low, high].
  bool integer_in(std::int64_t low, std::int64_t high, std::int64_t& out) const;
  // A JSON integer of at least 0, those of 2^64 and more read as 2^64 - 1; nothing for any other value.
  std::optional<std::uint64_t> non_negative_integer() const;

  friend bool operator==(const Json&, const Json&) = default;

 private:
  std::variant<std::nullptr_t, bool, std::uint64_t, std::int64_t, double, std::string, Array, Object, WideInteger,
               Written>
      value_;
};

}  // namespace halvix
