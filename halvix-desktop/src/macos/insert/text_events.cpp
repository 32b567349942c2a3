#include "macos/insert/text_events.hpp"

#include "platform/platform.hpp"

namespace halvix {

namespace {

// The key code is irrelevant: the Unicode string replaces the key's own character.
constexpr std::uint16_t kCarrierKey = 0;

}  // namespace

ToolFailure post_text_events(PostedInput& input, const std::u16string& text) {
  for (const bool down : {true, false}) {
    auto event = plat::current().events().create_keyboard_event(kCarrierKey, down);
    if (!event) return ToolError{code::NATIVE_KEY_FAILED, "Cannot create text event"};
    event->unicode = text;
    input.post(*event);
  }
  return std::nullopt;
}

}  // namespace halvix
