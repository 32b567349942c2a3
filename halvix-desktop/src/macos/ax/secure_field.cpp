#include "macos/ax/secure_field.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "macos/ax/ax_budget.hpp"
#include "platform/platform.hpp"

namespace halvix {
namespace {

constexpr std::string_view kSecureRole = "AXSecureTextField";

// One message for every refusal, also when the field only might be a password field: callers match on it.
ToolError secure_field_refused() {
  return {code::SECURE_FIELD_REFUSED, "Password fields are never written by the AI; ask the user"};
}

// An attribute read that tells "the element has no such attribute" apart from "the application did not answer".
struct AttributeRead {
  bool answered = false;
  std::optional<plat::AxValue> value;
};

AttributeRead read_attribute(const plat::AxElement& element, std::string_view name) {
  if (check_ax_budget(element)) return {};
  auto copied = plat::current().accessibility().copy_attribute(element, name);
  switch (copied.error) {
    case plat::ax_error::kSuccess:
      return {true, std::move(copied.value)};
    case plat::ax_error::kAttributeUnsupported:
    case plat::ax_error::kNoValue:
      return {true, std::nullopt};
    default:
      return {};
  }
}

enum class RoleRule { may_be_missing, required };

ToolFailure refuse_secure(const plat::AxElement& element, RoleRule rule) {
  for (const char* attribute : {"AXRole", "AXSubrole"}) {
    const AttributeRead read = read_attribute(element, attribute);
    if (!read.answered) return secure_field_refused();
    const std::string* text = read.value ? read.value->string() : nullptr;
    if (text && *text == kSecureRole) return secure_field_refused();
    if (!text && rule == RoleRule::required && std::string_view(attribute) == "AXRole") return secure_field_refused();
  }
  return std::nullopt;
}

enum class FocusRule { may_be_missing, element_with_role };

ToolFailure refuse_focus(std::int32_t pid, FocusRule rule) {
  const plat::AxElement application = plat::current().accessibility().application_element(pid);
  const AttributeRead focus = read_attribute(application, "AXFocusedUIElement");
  if (!focus.answered) return secure_field_refused();
  if (!focus.value || !focus.value->element()) {
    if (rule == FocusRule::element_with_role) return secure_field_refused();
    return std::nullopt;
  }
  return refuse_secure(*focus.value->element(),
                       rule == FocusRule::element_with_role ? RoleRule::required : RoleRule::may_be_missing);
}

}  // namespace

ToolFailure refuse_secure_element(const plat::AxElement& element) {
  return refuse_secure(element, RoleRule::may_be_missing);
}

ToolFailure refuse_secure_focus(std::int32_t pid) { return refuse_focus(pid, FocusRule::may_be_missing); }

ToolFailure refuse_keystrokes_to_focus(std::int32_t pid) { return refuse_focus(pid, FocusRule::element_with_role); }

}  // namespace halvix
