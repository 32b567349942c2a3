#include "macos/dialogs/dialog_entry.hpp"

namespace halvix {
namespace {

Json member_or_null(const Json& description, std::string_view name) {
  const Json* member = description.find(name);
  return member ? *member : Json(nullptr);
}

}  // namespace

bool is_same_dialog(const Json& scanned, const Json& pressed) {
  for (const std::string_view name : {"kind", "texts", "buttons"}) {
    if (member_or_null(scanned, name) != member_or_null(pressed, name)) return false;
  }
  const Json scanned_window = member_or_null(scanned, "windowId");
  const Json pressed_window = member_or_null(pressed, "windowId");
  return scanned_window.is_null() || pressed_window.is_null() || scanned_window == pressed_window;
}

}  // namespace halvix
