#include "macos/ax/ax_attributes.hpp"

#include "macos/ax/ax_budget.hpp"
#include "platform/platform.hpp"
#include "protocol/target.hpp"

namespace halvix {

Expected<plat::AxValue, ToolError> copy_ax_attribute(const plat::AxElement& element, std::string_view name) {
  if (auto error = check_ax_budget(element)) return unexpected(std::move(*error));
  auto copied = plat::current().accessibility().copy_attribute(element, name);
  if (copied.error != plat::ax_error::kSuccess) {
    return unexpected(
        ToolError{code::AX_ATTRIBUTE_UNAVAILABLE, std::string(name) + ": " + std::to_string(copied.error)});
  }
  if (!copied.value) return unexpected(ToolError{code::AX_ATTRIBUTE_UNAVAILABLE, "Null AX attribute"});
  return std::move(*copied.value);
}

namespace {

// The same message as copy_ax_attribute for the readers that give nothing on any failure; no error text is made
// (an observation asks every element for attributes it mostly does not have).
std::optional<plat::AxValue> read_ax_value(const plat::AxElement& element, std::string_view name) {
  if (check_ax_budget(element)) return std::nullopt;
  auto copied = plat::current().accessibility().copy_attribute(element, name);
  if (copied.error != plat::ax_error::kSuccess) return std::nullopt;
  return std::move(copied.value);
}

}  // namespace

std::optional<std::string> read_ax_string(const plat::AxElement& element, std::string_view name) {
  auto value = read_ax_value(element, name);
  if (!value || !value->string()) return std::nullopt;
  return std::move(*std::get_if<std::string>(&value->value));
}

std::optional<bool> read_ax_bool(const plat::AxElement& element, std::string_view name) {
  auto value = read_ax_value(element, name);
  if (!value || !value->boolean()) return std::nullopt;
  return *value->boolean();
}

std::optional<plat::Rect> read_ax_frame(const plat::AxElement& element) {
  auto position = read_ax_value(element, "AXPosition");
  if (!position || !position->point()) return std::nullopt;
  auto size = read_ax_value(element, "AXSize");
  if (!size || !size->size()) return std::nullopt;
  return plat::Rect{position->point()->x, position->point()->y, size->size()->width, size->size()->height};
}

Json ax_frame_to_json(const std::optional<plat::Rect>& frame) {
  return frame ? bounds_to_json(frame->x, frame->y, frame->width, frame->height) : Json(nullptr);
}

Expected<std::vector<plat::AxElement>, ToolError> read_ax_array(const plat::AxElement& element, std::string_view name) {
  auto value = copy_ax_attribute(element, name);
  if (!value) return unexpected(std::move(value).error());
  const plat::AxValue::Array* items = value->array();
  if (!items) return unexpected(ToolError{code::AX_TYPE_MISMATCH, std::string(name)});
  std::vector<plat::AxElement> elements;
  elements.reserve(items->size());
  for (const plat::AxValue& item : *items) {
    if (!item.element()) return unexpected(ToolError{code::AX_TYPE_MISMATCH, std::string(name)});
    elements.push_back(*item.element());
  }
  return elements;
}

std::optional<plat::AxElement> read_ax_element(const plat::AxElement& element, std::string_view name) {
  auto value = read_ax_value(element, name);
  if (!value || !value->element()) return std::nullopt;
  return *value->element();
}

}  // namespace halvix
