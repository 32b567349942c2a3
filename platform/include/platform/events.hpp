#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "platform/geometry.hpp"

namespace plat {

// Modifier flag bits of input events.
namespace event_flag {
inline constexpr std::uint64_t kShift = 0x20000;
inline constexpr std::uint64_t kControl = 0x40000;
inline constexpr std::uint64_t kOption = 0x80000;
inline constexpr std::uint64_t kCommand = 0x100000;
}  // namespace event_flag

struct KeyboardEvent {
  std::uint16_t keycode = 0;
  bool down = true;
  std::uint64_t flags = 0;
  std::u16string unicode;  // text the event carries (overrides the key code's own character)
};

enum class MouseEventType : std::uint32_t {
  left_down = 1,
  left_up = 2,
  right_down = 3,
  right_up = 4,
  moved = 5,
  left_dragged = 6,
  right_dragged = 7,
};

enum class MouseButton : std::uint32_t { left = 0, right = 1 };

struct MouseEvent {
  MouseEventType type = MouseEventType::moved;
  Point location;
  MouseButton button = MouseButton::left;
  std::uint64_t flags = 0;
  std::int64_t click_state = 0;
};

enum class ScrollUnit : std::uint32_t { pixel = 0, line = 1 };

struct ScrollEvent {
  ScrollUnit unit = ScrollUnit::line;
  std::uint32_t wheel_count = 1;
  std::int32_t wheel1 = 0;  // vertical
  std::int32_t wheel2 = 0;  // horizontal
  std::int32_t wheel3 = 0;
  std::optional<Point> location;  // nullopt: at the current pointer
  std::uint64_t flags = 0;
};

using InputEvent = std::variant<KeyboardEvent, MouseEvent, ScrollEvent>;

// Synthetic input. Creation can fail (nullopt); the caller fills in flags, text, click state and location
// on the created event before posting it.
class Events {
 public:
  virtual ~Events() = default;
  virtual std::optional<KeyboardEvent> create_keyboard_event(std::uint16_t keycode, bool down) = 0;
  virtual std::optional<MouseEvent> create_mouse_event(MouseEventType type, Point location, MouseButton button) = 0;
  virtual std::optional<ScrollEvent> create_scroll_event(ScrollUnit unit, std::uint32_t wheel_count,
                                                         std::int32_t wheel1, std::int32_t wheel2,
                                                         std::int32_t wheel3 = 0) = 0;
  // Delivers the event to one process only.
  virtual void post_to_pid(std::int32_t pid, const InputEvent& event) = 0;
  // Delivers the event system-wide, as if it came from the keyboard and mouse.
  virtual void post_to_hid(const InputEvent& event) = 0;
};

}  // namespace plat
