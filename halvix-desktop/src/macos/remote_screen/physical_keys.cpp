#include "macos/remote_screen/physical_keys.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/events.hpp"

namespace halvix {
namespace {

struct PhysicalKey {
  std::string_view name;
  std::uint16_t code;
};

constexpr std::array<PhysicalKey, 81> kPhysicalKeys{{
    {"KeyA", 0},          {"KeyB", 11},         {"KeyC", 8},           {"KeyD", 2},          {"KeyE", 14},
    {"KeyF", 3},          {"KeyG", 5},          {"KeyH", 4},           {"KeyI", 34},         {"KeyJ", 38},
    {"KeyK", 40},         {"KeyL", 37},         {"KeyM", 46},          {"KeyN", 45},         {"KeyO", 31},
    {"KeyP", 35},         {"KeyQ", 12},         {"KeyR", 15},          {"KeyS", 1},          {"KeyT", 17},
    {"KeyU", 32},         {"KeyV", 9},          {"KeyW", 13},          {"KeyX", 7},          {"KeyY", 16},
    {"KeyZ", 6},          {"Digit0", 29},       {"Digit1", 18},        {"Digit2", 19},       {"Digit3", 20},
    {"Digit4", 21},       {"Digit5", 23},       {"Digit6", 22},        {"Digit7", 26},       {"Digit8", 28},
    {"Digit9", 25},       {"F1", 122},          {"F2", 120},           {"F3", 99},           {"F4", 118},
    {"F5", 96},           {"F6", 97},           {"F7", 98},            {"F8", 100},          {"F9", 101},
    {"F10", 109},         {"F11", 103},         {"F12", 111},          {"Minus", 27},        {"Equal", 24},
    {"BracketLeft", 33},  {"BracketRight", 30}, {"Backslash", 42},     {"Semicolon", 41},    {"Quote", 39},
    {"Backquote", 50},    {"Comma", 43},        {"Period", 47},        {"Slash", 44},        {"Enter", 36},
    {"Tab", 48},          {"Space", 49},        {"Backspace", 51},     {"Escape", 53},       {"Delete", 117},
    {"Home", 115},        {"End", 119},         {"PageUp", 116},       {"PageDown", 121},    {"ArrowUp", 126},
    {"ArrowDown", 125},   {"ArrowLeft", 123},   {"ArrowRight", 124},   {"ShiftLeft", 56},    {"ShiftRight", 60},
    {"ControlLeft", 59},  {"ControlRight", 62}, {"AltLeft", 58},       {"AltRight", 61},     {"MetaLeft", 55},
    {"MetaRight", 54},
}};

struct ModifierKeys {
  std::uint16_t left;
  std::uint16_t right;
  std::uint64_t flag;
};

constexpr std::array<ModifierKeys, 4> kModifierKeys{{
    {56, 60, plat::event_flag::kShift},
    {59, 62, plat::event_flag::kControl},
    {58, 61, plat::event_flag::kOption},
    {55, 54, plat::event_flag::kCommand},
}};

}  // namespace

std::optional<std::uint16_t> physical_key_code(std::string_view name) {
  const auto found = std::find_if(kPhysicalKeys.begin(), kPhysicalKeys.end(),
                                  [&](const PhysicalKey& key) { return key.name == name; });
  if (found == kPhysicalKeys.end()) return std::nullopt;
  return found->code;
}

std::uint64_t modifier_flags(const std::set<std::uint16_t>& held_keys) {
  std::uint64_t flags = 0;
  for (const auto& modifier : kModifierKeys) {
    if (held_keys.contains(modifier.left) || held_keys.contains(modifier.right)) flags |= modifier.flag;
  }
  return flags;
}

}  // namespace halvix
