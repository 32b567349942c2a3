#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/geometry.hpp"

namespace plat {

// Accessibility error numbers, as the real interface returns them.
using AxError = std::int32_t;
namespace ax_error {
inline constexpr AxError kSuccess = 0;
inline constexpr AxError kFailure = -25200;
inline constexpr AxError kIllegalArgument = -25201;
inline constexpr AxError kInvalidUIElement = -25202;
inline constexpr AxError kCannotComplete = -25204;  // also: the messaging time-out passed
inline constexpr AxError kAttributeUnsupported = -25205;
inline constexpr AxError kActionUnsupported = -25206;
inline constexpr AxError kNotImplemented = -25208;
inline constexpr AxError kAPIDisabled = -25211;  // the host is not trusted
inline constexpr AxError kNoValue = -25212;
}  // namespace ax_error

// One accessibility element of one application. Equal handles denote the same element (CFEqual).
// The application element of a pid has an empty `node`.
struct AxElement {
  std::int32_t pid = 0;
  std::string node;
  bool is_application() const { return node.empty(); }
  bool operator==(const AxElement&) const = default;
};

struct AxUrl {
  std::string url;
  bool operator==(const AxUrl&) const = default;
};

// An attribute value: string, boolean, number, point or size (wrapped AX values), element, URL or array
// (which may hold non-elements).
struct AxValue {
  using Array = std::vector<AxValue>;
  std::variant<std::string, bool, double, Point, Size, AxElement, AxUrl, Array> value;

  const std::string* string() const { return std::get_if<std::string>(&value); }
  const bool* boolean() const { return std::get_if<bool>(&value); }
  const double* number() const { return std::get_if<double>(&value); }
  const Point* point() const { return std::get_if<Point>(&value); }
  const Size* size() const { return std::get_if<Size>(&value); }
  const AxElement* element() const { return std::get_if<AxElement>(&value); }
  const AxUrl* url() const { return std::get_if<AxUrl>(&value); }
  const Array* array() const { return std::get_if<Array>(&value); }
  bool operator==(const AxValue&) const = default;
};

// Result of copying an attribute: error 0 with no value is a successful read of a null attribute.
struct AxCopyResult {
  AxError error = ax_error::kSuccess;
  std::optional<AxValue> value;
};

struct AxSettableResult {
  AxError error = ax_error::kSuccess;
  bool settable = false;
};

// Reads, writes and actions on accessibility elements of other processes. Every message honours the
// element's messaging time-out: an element that does not answer in time yields kCannotComplete.
// Without Accessibility trust every message yields kAPIDisabled.
class Accessibility {
 public:
  virtual ~Accessibility() = default;
  virtual AxElement application_element(std::int32_t pid) = 0;
  // Time-out for messages sent to this element (0 restores the default).
  virtual AxError set_messaging_timeout(const AxElement& element, float seconds) = 0;
  virtual AxCopyResult copy_attribute(const AxElement& element, std::string_view attribute) = 0;
  virtual AxSettableResult is_attribute_settable(const AxElement& element, std::string_view attribute) = 0;
  virtual AxError set_attribute(const AxElement& element, std::string_view attribute, const AxValue& value) = 0;
  virtual AxError perform_action(const AxElement& element, std::string_view action) = 0;
};

}  // namespace plat
