#include "macos/insert/insert_text.hpp"

#include "macos/ax/ax_attributes.hpp"
#include "macos/ax/ax_budget.hpp"
#include "macos/ax/secure_field.hpp"
#include "platform/platform.hpp"

namespace halvix {

Expected<plat::AxError, ToolError> insert_text(std::int32_t pid, const std::string& text) {
  plat::Accessibility& accessibility = plat::current().accessibility();
  const plat::AxElement application = accessibility.application_element(pid);
  if (auto error = check_ax_budget(application)) return unexpected(std::move(*error));
  const auto focused = read_ax_element(application, "AXFocusedUIElement");
  if (!focused) {
    return unexpected(
        ToolError{code::NO_FOCUSED_ELEMENT, "The owned App exposes no focused element to insert text into"});
  }
  if (auto error = check_ax_budget(*focused)) return unexpected(std::move(*error));
  if (auto refused = refuse_secure_element(*focused)) return unexpected(std::move(*refused));

  if (auto error = check_ax_budget(*focused)) return unexpected(std::move(*error));
  const plat::AxSettableResult settable = accessibility.is_attribute_settable(*focused, "AXSelectedText");
  if (settable.error != plat::ax_error::kSuccess || !settable.settable) {
    return unexpected(
        ToolError{code::INSERT_UNSUPPORTED, "The focused element does not accept inserted text through accessibility"});
  }
  if (auto error = check_ax_budget(*focused)) return unexpected(std::move(*error));
  return accessibility.set_attribute(*focused, "AXSelectedText", plat::AxValue{text});
}

}  // namespace halvix
