#include "macos/insert/type_text.hpp"

#include <chrono>
#include <string>

#include "macos/application_control.hpp"
#include "macos/ax/secure_field.hpp"
#include "macos/focus/frontmost.hpp"
#include "macos/insert/insert_text.hpp"
#include "macos/insert/paste_text.hpp"
#include "macos/insert/text_events.hpp"
#include "platform/platform.hpp"
#include "protocol/utf8.hpp"

namespace halvix {

namespace {

using namespace std::chrono_literals;

// Long enough for the owned application to take the keystrokes before the front goes back.
constexpr auto kHandBackDelay = 250ms;

bool flag_set(const Json& params, std::string_view name) {
  const Json* flag = params.find(name);
  return flag && *flag == Json(true);
}

ActionResult routed(std::string_view via, plat::AxError native_code = plat::ax_error::kSuccess) {
  return ActionEffect{native_code, native_code == plat::ax_error::kSuccess, false, Json(via)};
}

// Takes the front for the keystrokes and hands it back to the application that had it, on every path once
// the activation was asked for.
ToolFailure type_with_borrowed_focus(std::int32_t pid, PostedInput& input, const std::u16string& text) {
  const auto previous = frontmost_foreign_identity();
  ToolFailure outcome;
  if (!activate_app(pid)) {
    outcome = ToolError{code::APP_NOT_FRONTMOST, "The owned App did not become frontmost; nothing was sent"};
  } else if (auto refused = refuse_keystrokes_to_focus(pid)) {
    // Coming to the front can move the application's focus: check the field that will take the keys.
    outcome = std::move(refused);
  } else {
    outcome = post_text_events(input, text);
  }
  if (input.anything_posted()) plat::current().clock().sleep_for(kHandBackDelay);
  if (previous) reactivate_application(previous->pid, previous->process_start);
  return outcome;
}

ToolError no_background_route(const ToolError& insertion) {
  return {code::APP_NOT_FRONTMOST,
          "Text input needs the owned App to be frontmost. Nothing was sent. Background insertion was unavailable (" +
              std::string(insertion.code) +
              "). Options: setValue on a settable field; clipboard=true to paste through the clipboard (restored "
              "afterwards); borrowFocus=true to take the front for a moment and hand it back; or activate (keeps "
              "the front)"};
}

}  // namespace

ActionResult perform_type_text(ActionContext& context) {
  const Json* text = context.params.find("text");
  if (!text || !text->is_string()) return unexpected(ToolError{code::INVALID_ARGUMENT, "typeText requires text"});
  const std::u16string units = utf8_to_utf16(text->as_string());
  if (units.empty()) return unexpected(ToolError{code::INVALID_ARGUMENT, "typeText requires non-empty text"});

  const std::int32_t pid = context.target.pid;
  if (auto refused = refuse_secure_focus(pid)) return unexpected(std::move(*refused));
  if (is_app_active(pid)) {
    if (auto refused = refuse_keystrokes_to_focus(pid)) return unexpected(std::move(*refused));
    if (auto failure = post_text_events(context.input, units)) return unexpected(std::move(*failure));
    return routed("keystrokes");
  }

  auto inserted = insert_text(pid, text->as_string());
  if (inserted) return routed("axSelectedText", *inserted);
  if (flag_set(context.params, "clipboard")) {
    if (auto failure = paste_text(pid, context.input, text->as_string())) return unexpected(std::move(*failure));
    return routed("clipboardPaste");
  }
  if (flag_set(context.params, "borrowFocus")) {
    if (auto failure = type_with_borrowed_focus(pid, context.input, units)) return unexpected(std::move(*failure));
    return routed("borrowedFocus");
  }
  return unexpected(no_background_route(inserted.error()));
}

}  // namespace halvix
