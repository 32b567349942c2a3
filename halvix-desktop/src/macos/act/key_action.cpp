// The key action: one key with its modifiers, as a key-down and key-up posted to the owned process.
#include "macos/act/action_table.hpp"
#include "macos/act/key_names.hpp"
#include "macos/act/require_frontmost.hpp"
#include "macos/ax/secure_field.hpp"
#include "platform/events.hpp"

namespace halvix {

ActionResult perform_key(ActionContext& context) {
  const Json* key = context.params.find("key");
  if (!key || !key->is_string()) return unexpected(ToolError{code::INVALID_ARGUMENT, "key requires a key name"});
  const std::string& name = key->as_string();
  const auto keycode = key_code_for_name(name);
  if (!keycode) return unexpected(ToolError{code::INVALID_ARGUMENT, "Unsupported key name"});
  auto flags = parse_modifiers(context.params.find("modifiers"));
  if (!flags) return unexpected(std::move(flags).error());
  if (!shortcut_allowed(name, *flags)) {
    return unexpected(
        ToolError{code::ACTION_UNSUPPORTED, "Quit and force-quit shortcuts are not allowed through background input"});
  }
  if (!(*flags & (plat::event_flag::kCommand | plat::event_flag::kControl))) {
    if (auto error = require_frontmost(context.target.pid)) return unexpected(std::move(*error));
  }
  if (key_produces_text(name, *flags)) {
    if (auto refused = refuse_keystrokes_to_focus(context.target.pid)) return unexpected(std::move(*refused));
  }

  if (!context.input.post_key(*keycode, true, *flags) || !context.input.post_key(*keycode, false, *flags)) {
    return unexpected(ToolError{code::NATIVE_KEY_FAILED, "Cannot create key event"});
  }
  return ActionEffect{0, true, false};
}

}  // namespace halvix
