#include "macos/insert/paste_text.hpp"

#include <chrono>

#include "macos/ax/secure_field.hpp"
#include "macos/insert/pasteboard_contents.hpp"
#include "platform/platform.hpp"

namespace halvix {

namespace {

using namespace std::chrono_literals;

constexpr std::uint16_t kKeyV = 9;
// Long enough for the application to read the pasteboard before the user's contents return.
constexpr auto kRestoreDelay = 400ms;

ToolError pasteboard_unavailable() { return {code::PASTE_UNAVAILABLE, "No pasteboard available"}; }

}  // namespace

ToolFailure paste_text(std::int32_t pid, PostedInput& input, const std::string& text) {
  if (auto refused = refuse_keystrokes_to_focus(pid)) return refused;
  plat::Platform& platform = plat::current();
  // Every class the restore needs is checked before the user's clipboard is touched: it must never be
  // cleared without a way to put it back.
  for (const char* name : {"NSPasteboard", "NSPasteboardItem", "NSMutableArray"}) {
    if (!platform.class_available(name)) return pasteboard_unavailable();
  }
  plat::Pasteboard& pasteboard = platform.pasteboard();
  const std::vector<plat::PasteboardItem> saved = save_pasteboard(pasteboard);

  pasteboard.clear_contents();
  const bool written = pasteboard.set_string(text, plat::kPasteboardPlainText);
  const std::int64_t our_change = pasteboard.change_count();

  ToolFailure outcome;
  if (!written) {
    outcome = ToolError{code::PASTE_UNAVAILABLE, "Cannot write the pasteboard"};
  } else if (!input.post_key(kKeyV, true, plat::event_flag::kCommand) ||
             !input.post_key(kKeyV, false, plat::event_flag::kCommand)) {
    outcome = ToolError{code::NATIVE_KEY_FAILED, "Cannot create paste key event"};
  }

  platform.clock().sleep_for(kRestoreDelay);
  if (pasteboard.change_count() == our_change) restore_pasteboard(pasteboard, saved);
  return outcome;
}

}  // namespace halvix
