#include "macos/act/posted_input.hpp"

#include <variant>

#include "platform/platform.hpp"

namespace halvix {
namespace {

std::optional<std::pair<plat::MouseButton, bool>> button_change(plat::MouseEventType type) {
  switch (type) {
    case plat::MouseEventType::left_down:
      return std::pair{plat::MouseButton::left, true};
    case plat::MouseEventType::left_up:
      return std::pair{plat::MouseButton::left, false};
    case plat::MouseEventType::right_down:
      return std::pair{plat::MouseButton::right, true};
    case plat::MouseEventType::right_up:
      return std::pair{plat::MouseButton::right, false};
    default:
      return std::nullopt;
  }
}

}  // namespace

void PostedInput::post(const plat::InputEvent& event) {
  plat::current().events().post_to_pid(pid_, event);
  posted_ = true;
  if (const auto* key = std::get_if<plat::KeyboardEvent>(&event)) {
    if (key->down) {
      held_keys_.insert(key->keycode);
    } else {
      held_keys_.erase(key->keycode);
    }
  } else if (const auto* mouse = std::get_if<plat::MouseEvent>(&event)) {
    last_pointer_ = mouse->location;
    if (auto change = button_change(mouse->type)) {
      if (change->second) {
        held_buttons_.insert(change->first);
      } else {
        held_buttons_.erase(change->first);
      }
    }
  }
}

bool PostedInput::post_key(std::uint16_t keycode, bool down, std::uint64_t flags) {
  auto event = plat::current().events().create_keyboard_event(keycode, down);
  if (!event) return false;
  event->flags = flags;
  post(*event);
  return true;
}

void PostedInput::release_held() {
  auto& events = plat::current().events();
  for (const std::uint16_t keycode : std::set(held_keys_)) {
    if (auto up = events.create_keyboard_event(keycode, false)) post(*up);
  }
  for (const plat::MouseButton button : std::set(held_buttons_)) {
    const auto type =
        button == plat::MouseButton::left ? plat::MouseEventType::left_up : plat::MouseEventType::right_up;
    if (auto up = events.create_mouse_event(type, last_pointer_.value_or(plat::Point{}), button)) post(*up);
  }
}

}  // namespace halvix
