#include "desktop_impl.hpp"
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

}  // namespace

std::optional<KeyboardEvent> SimEvents::create_keyboard_event(std::uint16_t keycode, bool down) {
  KeyboardEvent event;
  event.keycode = keycode;
  event.down = down;
  return event;
}

std::optional<MouseEvent> SimEvents::create_mouse_event(MouseEventType type, Point location, MouseButton button) {
  MouseEvent event;
  event.type = type;
  event.location = location;
  event.button = button;
  return event;
}

std::optional<ScrollEvent> SimEvents::create_scroll_event(ScrollUnit unit, std::uint32_t wheel_count,
                                                          std::int32_t wheel1, std::int32_t wheel2,
                                                          std::int32_t wheel3) {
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
}

void SimEvents::post_to_hid(const InputEvent& event) {
  auto lock = d_.enter();
  auto entry = describe(event);
  entry["target"] = "hid";
  d_.log("input", std::move(entry));
}

}  // namespace plat::sim
