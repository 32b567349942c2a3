#include "macos/dialogs/dialog_press.hpp"

#include "macos/ax/ax_budget.hpp"
#include "macos/dialogs/foreign_dialog_scan.hpp"
#include "macos/dialogs/owned_dialog_scan.hpp"
#include "platform/platform.hpp"

namespace halvix {
namespace {

// Byte-for-byte title equality: "OK " is not "OK".
Expected<DialogPress, ToolError> press_titled_button(const DialogEntry& entry, const std::string& title,
                                                     std::string_view missing_button) {
  for (const DialogButton& button : entry.buttons) {
    if (button.title != title) continue;
    if (auto error = check_ax_budget(button.element)) return unexpected(std::move(*error));
    return DialogPress{plat::current().accessibility().perform_action(button.element, "AXPress"), entry.description};
  }
  return unexpected(ToolError{code::DIALOG_BUTTON_NOT_FOUND, std::string(missing_button)});
}

}  // namespace

Expected<DialogPress, ToolError> press_dialog_button(const ProcessIdentity& owner, std::uint64_t index,
                                                     const std::string& title) {
  auto entries = scan_owned_dialogs(owner.pid);
  if (!entries) return unexpected(std::move(entries).error());
  if (index >= entries->size()) {
    return unexpected(ToolError{code::DIALOG_NOT_FOUND, "No dialog or sheet at this index; observe again"});
  }
  return press_titled_button((*entries)[index], title, "The dialog has no button with this exact title");
}

Expected<DialogPress, ToolError> press_foreign_dialog_button(const ProcessIdentity& owner, std::uint32_t window_id,
                                                             const std::string& title) {
  auto entries = scan_foreign_dialogs(owner);
  if (!entries) return unexpected(std::move(entries).error());
  for (const DialogEntry& entry : *entries) {
    const Json* listed = entry.description.find("windowId");
    if (listed && *listed == Json(window_id)) {
      return press_titled_button(entry, title, "The prompt has no button with this exact title");
    }
  }
  return unexpected(ToolError{code::DIALOG_NOT_FOUND, "No companion prompt with this windowId; observe again"});
}

bool dialog_still_present(const ProcessIdentity& owner, const Json& pressed, bool foreign) {
  auto entries = foreign ? scan_foreign_dialogs(owner) : scan_owned_dialogs(owner.pid);
  if (!entries) return true;
  for (const DialogEntry& entry : *entries) {
    if (is_same_dialog(entry.description, pressed)) return true;
  }
  return false;
}

}  // namespace halvix
