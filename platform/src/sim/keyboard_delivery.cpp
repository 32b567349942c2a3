#include "keyboard_delivery.hpp"

#include "actions.hpp"
#include "ax_model.hpp"
#include "desktop_impl.hpp"
#include "element_press.hpp"
#include "running_app.hpp"
#include "text_codec.hpp"

namespace plat::sim {
namespace {

constexpr std::uint16_t kReturn = 36;
constexpr std::uint16_t kKeypadEnter = 76;
constexpr std::uint16_t kDelete = 51;
constexpr std::uint16_t kV = 9;

// Characters of the US layout's key codes: unshifted, shifted.
std::optional<std::pair<char, char>> us_character(std::uint16_t keycode) {
  static const std::map<std::uint16_t, std::pair<char, char>> table = {
      {0, {'a', 'A'}},   {1, {'s', 'S'}},   {2, {'d', 'D'}},   {3, {'f', 'F'}},   {4, {'h', 'H'}},
      {5, {'g', 'G'}},   {6, {'z', 'Z'}},   {7, {'x', 'X'}},   {8, {'c', 'C'}},   {9, {'v', 'V'}},
      {11, {'b', 'B'}},  {12, {'q', 'Q'}},  {13, {'w', 'W'}},  {14, {'e', 'E'}},  {15, {'r', 'R'}},
      {16, {'y', 'Y'}},  {17, {'t', 'T'}},  {18, {'1', '!'}},  {19, {'2', '@'}},  {20, {'3', '#'}},
      {21, {'4', '$'}},  {22, {'6', '^'}},  {23, {'5', '%'}},  {24, {'=', '+'}},  {25, {'9', '('}},
      {26, {'7', '&'}},  {27, {'-', '_'}},  {28, {'8', '*'}},  {29, {'0', ')'}},  {30, {']', '}'}},
      {31, {'o', 'O'}},  {32, {'u', 'U'}},  {33, {'[', '{'}},  {34, {'i', 'I'}},  {35, {'p', 'P'}},
      {37, {'l', 'L'}},  {38, {'j', 'J'}},  {39, {'\'', '"'}}, {40, {'k', 'K'}},  {41, {';', ':'}},
      {42, {'\\', '|'}}, {43, {',', '<'}},  {44, {'/', '?'}},  {45, {'n', 'N'}},  {46, {'m', 'M'}},
      {47, {'.', '>'}},  {49, {' ', ' '}},  {50, {'`', '~'}},
  };
  auto it = table.find(keycode);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> focused_node(State& state, std::int32_t pid) {
  auto* app = find_app(state, pid);
  if (!app) return std::nullopt;
  auto it = app->application.attributes.find("AXFocusedUIElement");
  if (it == app->application.attributes.end() || !it->second.value || !it->second.value->element()) return std::nullopt;
  return it->second.value->element()->node;
}

std::string pasteboard_text(const State& state) {
  for (const auto& item : state.pasteboard.items) {
    for (const auto& representation : item.representations) {
      if (representation.type == kPasteboardPlainText && representation.data) return *representation.data;
    }
  }
  return {};
}

}  // namespace

void post_key(Desktop::Impl& d, std::int32_t pid, const KeyboardEvent& event) {
  const auto* app = running_app(d.state, pid);
  if (!app || (d.state.frontmost != pid && !app->accepts_background_keys)) return;
  schedule_after(d, static_cast<double>(app->event_latency_ms), {DeliverKey{pid, event}});
}

void deliver_key(Desktop::Impl& d, std::int32_t pid, const KeyboardEvent& event) {
  if (!event.down) return;
  auto focus = focused_node(d.state, pid);
  AxNode* node = focus ? find_node(d.state, AxElement{pid, *focus}) : nullptr;
  std::string effect = "none";
  bool command = event.flags & event_flag::kCommand;
  bool control = event.flags & event_flag::kControl;
  if (command && event.keycode == kV) {
    if (node) {
      replace_selection(*node, pasteboard_text(d.state));
      effect = "paste";
    }
  } else if (command || control) {
    // Shortcuts other than paste do nothing in the simulated applications.
  } else if (!event.unicode.empty()) {
    if (node) {
      replace_selection(*node, utf16_to_utf8(event.unicode));
      effect = "text";
    }
  } else if (event.keycode == kDelete) {
    if (node) {
      delete_backward(*node);
      effect = "delete";
    }
  } else if (event.keycode == kReturn || event.keycode == kKeypadEnter) {
    auto* app = find_app(d.state, pid);
    if (app && !app->default_button.empty()) {
      perform_element_action(d, AxElement{pid, app->default_button}, "AXPress");
      effect = "defaultButton";
    }
  } else if (auto character = us_character(event.keycode)) {
    if (node) {
      replace_selection(*node, std::string(1, event.flags & event_flag::kShift ? character->second : character->first));
      effect = "text";
    }
  }
  d.log("keyDelivered", {{"pid", pid}, {"node", focus.value_or("")}, {"keycode", event.keycode}, {"effect", effect}});
  Trigger trigger;
  trigger.kind = Trigger::Kind::key;
  trigger.pid = pid;
  trigger.keycode = event.keycode;
  fire_rules(d, trigger);
}

}  // namespace plat::sim
