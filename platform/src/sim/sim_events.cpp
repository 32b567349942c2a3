#include "desktop_impl.hpp"
#include "keyboard_delivery.hpp"
#include "pointer_delivery.hpp"
#include "text_codec.hpp"

namespace plat::sim {
namespace {

nlohmann::json describe(const InputEvent& event) {
  struct Describe {
    nlohmann::json operator()(const KeyboardEvent& key) const {
      nlohmann::json j{{"event", "key"}, {"keycode", key.keycode}, {"down", key.down}, {"flags", key.flags}};
      if (!key.unicode.empty()) j["text"] = utf16_to_utf8(key.unicode);
      return j;
    }
    nlohmann::json operator()(const MouseEvent& mouse) const {
      return {{"event", "mouse"},
              {"type", static_cast<std::uint32_t>(mouse.type)},
              {"x", mouse.location.x},
              {"y", mouse.location.y},
              {"button", static_cast<std::uint32_t>(mouse.button)},
              {"flags", mouse.flags},
              {"clickState", mouse.click_state}};
    }
    nlohmann::json operator()(const ScrollEvent& scroll) const {
      nlohmann::json j{{"event", "scroll"},
                       {"unit", scroll.unit == ScrollUnit::pixel ? "pixel" : "line"},
                       {"wheelCount", scroll.wheel_count},
                       {"wheels", {scroll.wheel1, scroll.wheel2, scroll.wheel3}},
                       {"flags", scroll.flags}};
      if (scroll.location) {
        j["x"] = scroll.location->x;
        j["y"] = scroll.location->y;
      }
      return j;
    }
  };
  return std::visit(Describe{}, event);
}

// Whether this creation of an event of the kind is planned to fail.
bool creation_fails(Desktop::Impl& d, const char* kind) {
  auto lock = d.enter();
  auto count = ++d.state.event_creations[kind];
  auto it = d.state.failing_event_creations.find(kind);
  return it != d.state.failing_event_creations.end() && it->second.count(count) > 0;
}

}  // namespace

std::optional<KeyboardEvent> SimEvents::create_keyboard_event(std::uint16_t keycode, bool down) {
  if (creation_fails(d_, "keyboard")) return std::nullopt;
  KeyboardEvent event;
  event.keycode = keycode;
  event.down = down;
  return event;
}

std::optional<MouseEvent> SimEvents::create_mouse_event(MouseEventType type, Point location, MouseButton button) {
  if (creation_fails(d_, "mouse")) return std::nullopt;
  MouseEvent event;
  event.type = type;
  event.location = location;
  event.button = button;
  return event;
}

std::optional<ScrollEvent> SimEvents::create_scroll_event(ScrollUnit unit, std::uint32_t wheel_count,
                                                          std::int32_t wheel1, std::int32_t wheel2,
                                                          std::int32_t wheel3) {
  if (creation_fails(d_, "scroll")) return std::nullopt;
  ScrollEvent event;
  event.unit = unit;
  event.wheel_count = wheel_count;
  event.wheel1 = wheel1;
  event.wheel2 = wheel2;
  event.wheel3 = wheel3;
  return event;
}

void SimEvents::post_to_pid(std::int32_t pid, const InputEvent& event) {
  auto lock = d_.enter();
  auto entry = describe(event);
  entry["target"] = "pid";
  entry["pid"] = pid;
  d_.log("input", std::move(entry));
  if (auto* key = std::get_if<KeyboardEvent>(&event)) post_key(d_, pid, *key);
  if (auto* mouse = std::get_if<MouseEvent>(&event)) deliver_mouse(d_, pid, *mouse);
  if (auto* scroll = std::get_if<ScrollEvent>(&event)) deliver_scroll(d_, pid, *scroll);
}

// System-wide input goes where a person's would: keys to the frontmost application, clicks to the window under
// the pointer.
void SimEvents::post_to_hid(const InputEvent& event) {
  auto lock = d_.enter();
  auto entry = describe(event);
  entry["target"] = "hid";
  d_.log("input", std::move(entry));
  if (auto* key = std::get_if<KeyboardEvent>(&event)) {
    if (d_.state.frontmost) post_key(d_, *d_.state.frontmost, *key);
  }
  if (auto* mouse = std::get_if<MouseEvent>(&event)) {
    if (auto pid = pid_under_point(d_.state, mouse->location)) {
      deliver_mouse(d_, *pid, *mouse);
    } else {
      d_.state.pointer = mouse->location;
    }
  }
  if (auto* scroll = std::get_if<ScrollEvent>(&event)) {
    if (auto pid = pid_under_point(d_.state, scroll->location.value_or(d_.state.pointer))) deliver_scroll(d_, *pid, *scroll);
  }
}

}  // namespace plat::sim
