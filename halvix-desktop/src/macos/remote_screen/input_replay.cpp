#include "macos/remote_screen/input_replay.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <string_view>

#include "macos/remote_screen/physical_keys.hpp"
#include "platform/platform.hpp"

namespace halvix {
namespace {

ToolError input_invalid(std::string message) { return ToolError{code::DESKTOP_INPUT_INVALID, std::move(message)}; }

struct InputType {
  std::string_view name;
  std::array<std::string_view, 6> members;  // empty entries are unused
};

constexpr std::array<InputType, 5> kInputTypes{{
    {"ping", {"type", "sequence"}},
    {"release", {"type", "sequence"}},
    {"key", {"type", "sequence", "code", "down"}},
    {"pointer", {"type", "sequence", "action", "x", "y", "button"}},
    {"scroll", {"type", "sequence", "x", "y"}},
}};

const InputType* find_input_type(const Json* type) {
  if (type == nullptr || !type->is_string()) return nullptr;
  for (const auto& candidate : kInputTypes) {
    if (candidate.name == type->as_string()) return &candidate;
  }
  return nullptr;
}

bool only_allowed_members(const Json::Object& event, const InputType& type) {
  for (const auto& [name, value] : event) {
    bool allowed = false;
    for (const auto member : type.members) allowed = allowed || (!member.empty() && member == name);
    if (!allowed) return false;
  }
  return true;
}

// Key, pointer and scroll input needs control mode, a fresh image, Accessibility and the very display the
// session started on.
bool desktop_input_allowed(const MainDisplay& display, bool control_mode, bool fresh) {
  if (!control_mode || !fresh) return false;
  auto& platform = plat::current();
  if (!platform.permissions().accessibility_trusted()) return false;
  if (!platform.displays().is_active(display.id)) return false;
  return platform.displays().bounds(display.id) == display.bounds;
}

// A pointer coordinate: a finite JSON number from 0 to 1 (negative zero counts as 0).
std::optional<double> unit_fraction(const Json* value) {
  if (value == nullptr || !value->is_number()) return std::nullopt;
  const double number = value->as_double();
  if (!std::isfinite(number) || number < 0.0 || number > 1.0) return std::nullopt;
  return number;
}

std::optional<std::int64_t> scroll_amount(const Json* value) {
  std::int64_t amount = 0;
  if (value == nullptr || !value->integer_in(-500, 500, amount)) return std::nullopt;
  return amount;
}

// A member that is a string, or the empty text for anything else.
std::string_view string_member(const Json& event, std::string_view name) {
  const Json* member = event.find(name);
  return member != nullptr && member->is_string() ? std::string_view(member->as_string()) : std::string_view();
}

std::optional<ToolError> replay_key(RemoteInputState& state, const Json& event) {
  const auto key_code = physical_key_code(string_member(event, "code"));
  if (!key_code) return key_unsupported_error();
  const Json* down = event.find("down");
  if (down == nullptr || !down->is_bool()) return missing_key_direction_error();
  // The held set changes first, so a modifier counts in its own press and no longer in its own release.
  if (down->as_bool()) {
    state.held_keys.insert(*key_code);
  } else {
    state.held_keys.erase(*key_code);
  }
  post_key_event(state.held_keys, *key_code, down->as_bool());
  return std::nullopt;
}

std::optional<ToolError> replay_pointer(RemoteInputState& state, const Json& event, const MainDisplay& display) {
  const auto x = unit_fraction(event.find("x"));
  if (!x) return invalid_x_error();
  const auto y = unit_fraction(event.find("y"));
  if (!y) return invalid_y_error();
  const auto& bounds = display.bounds;
  state.pointer = {bounds.x + (bounds.width - 1) * *x, bounds.y + (bounds.height - 1) * *y};

  std::int64_t button = 0;
  const Json* button_member = event.find("button");
  if (button_member == nullptr || !button_member->integer_in(-1, 2, button) || button == 1) {
    return input_invalid("Invalid button");
  }
  const std::string_view action = string_member(event, "action");
  const bool press = action == "down";
  if (!(press || action == "up" || action == "move") || (action != "move" && button == -1)) {
    return input_invalid("Invalid pointer action");
  }

  using Type = plat::MouseEventType;
  Type type = Type::moved;
  if (action == "move") {
    if (state.held_buttons.contains(RemoteInputState::left)) {
      type = Type::left_dragged;
    } else if (state.held_buttons.contains(RemoteInputState::right)) {
      type = Type::right_dragged;
    }
  } else {
    const bool left = button == 0;
    const int held = left ? RemoteInputState::left : RemoteInputState::right;
    if (press) {
      state.held_buttons.insert(held);
      type = left ? Type::left_down : Type::right_down;
    } else {
      state.held_buttons.erase(held);
      type = left ? Type::left_up : Type::right_up;
    }
  }
  const bool right = button == 2 || state.held_buttons.contains(RemoteInputState::right);
  post_mouse_event(state, type, right ? plat::MouseButton::right : plat::MouseButton::left);
  return std::nullopt;
}

std::optional<ToolError> replay_scroll(const Json& event) {
  const auto x = scroll_amount(event.find("x"));
  if (!x) return invalid_scroll_error();
  const auto y = scroll_amount(event.find("y"));
  if (!y) return invalid_scroll_error();
  auto& events = plat::current().events();
  // No position of its own: the system scrolls under the current cursor.
  auto scroll = events.create_scroll_event(plat::ScrollUnit::pixel, 2, static_cast<std::int32_t>(-*y),
                                           static_cast<std::int32_t>(-*x));
  if (scroll) {
    scroll->flags = 0;
    events.post_to_hid(*scroll);
  }
  return std::nullopt;
}

}  // namespace

ToolError key_unsupported_error() { return ToolError{code::DESKTOP_KEY_UNSUPPORTED, "Unsupported physical key"}; }
ToolError missing_key_direction_error() { return input_invalid("Missing key direction"); }
ToolError invalid_x_error() { return input_invalid("Invalid x"); }
ToolError invalid_y_error() { return input_invalid("Invalid y"); }
ToolError invalid_scroll_error() { return input_invalid("Invalid scroll"); }

void post_key_event(const std::set<std::uint16_t>& held_keys, std::uint16_t key_code, bool down) {
  auto& events = plat::current().events();
  auto key = events.create_keyboard_event(key_code, down);
  if (!key) return;
  key->flags = modifier_flags(held_keys);
  events.post_to_hid(*key);
}

void post_mouse_event(const RemoteInputState& state, plat::MouseEventType type, plat::MouseButton button) {
  auto& events = plat::current().events();
  auto mouse = events.create_mouse_event(type, state.pointer, button);
  if (!mouse) return;
  mouse->flags = modifier_flags(state.held_keys);
  events.post_to_hid(*mouse);
}

void release_held_input(RemoteInputState& state) {
  const auto keys = std::exchange(state.held_keys, {});
  for (const auto key : keys) post_key_event(state.held_keys, key, false);
  const auto buttons = std::exchange(state.held_buttons, {});
  for (const auto button : buttons) {
    const bool left = button == RemoteInputState::left;
    post_mouse_event(state, left ? plat::MouseEventType::left_up : plat::MouseEventType::right_up,
                     left ? plat::MouseButton::left : plat::MouseButton::right);
  }
}

std::optional<ToolError> replay_input_event(RemoteInputState& state, const Json& event, const MainDisplay& display,
                                            bool control_mode, bool fresh) {
  if (!event.is_object()) return input_invalid("Expected input object");
  const Json* sequence = event.find("sequence");
  if (sequence == nullptr || !sequence->non_negative_integer()) return input_invalid("Missing sequence");
  // An integer of 2^64 or more is never the next number.
  if (!sequence->is_unsigned() || state.last_sequence == std::numeric_limits<std::uint64_t>::max() ||
      sequence->as_unsigned() != state.last_sequence + 1) {
    return ToolError{code::DESKTOP_INPUT_SEQUENCE, "Input cannot be replayed"};
  }
  // Counted before the remaining checks: a refused event still uses up its number.
  state.last_sequence = sequence->as_unsigned();

  const InputType* type = find_input_type(event.find("type"));
  if (type == nullptr) return input_invalid("Unsupported input");
  if (!only_allowed_members(event.as_object(), *type)) return input_invalid("Unexpected input fields");
  if (type->name == "ping") return std::nullopt;
  if (type->name == "release") {
    release_held_input(state);
    return std::nullopt;
  }
  if (!desktop_input_allowed(display, control_mode, fresh)) {
    // A denial must not leave a key or button stuck.
    release_held_input(state);
    return ToolError{code::DESKTOP_INPUT_DENIED, "Control permission, display or fresh image missing"};
  }
  if (type->name == "key") return replay_key(state, event);
  if (type->name == "pointer") return replay_pointer(state, event, display);
  return replay_scroll(event);
}

}  // namespace halvix
