#include "macos/act/key_names.hpp"

#include <array>
#include <string>
#include <utility>

#include "platform/events.hpp"

namespace halvix {
namespace {

struct KeyName {
  std::string_view name;
  std::uint16_t code;
  bool character;  // types a character of its own
};

constexpr std::array kKeys = {
    KeyName{"a", 0, true},       KeyName{"s", 1, true},         KeyName{"d", 2, true},
    KeyName{"f", 3, true},       KeyName{"h", 4, true},         KeyName{"g", 5, true},
    KeyName{"z", 6, true},       KeyName{"x", 7, true},         KeyName{"c", 8, true},
    KeyName{"v", 9, true},       KeyName{"b", 11, true},        KeyName{"q", 12, true},
    KeyName{"w", 13, true},      KeyName{"e", 14, true},        KeyName{"r", 15, true},
    KeyName{"y", 16, true},      KeyName{"t", 17, true},        KeyName{"1", 18, true},
    KeyName{"2", 19, true},      KeyName{"3", 20, true},        KeyName{"4", 21, true},
    KeyName{"6", 22, true},      KeyName{"5", 23, true},        KeyName{"9", 25, true},
    KeyName{"7", 26, true},      KeyName{"8", 28, true},        KeyName{"0", 29, true},
    KeyName{"o", 31, true},      KeyName{"u", 32, true},        KeyName{"i", 34, true},
    KeyName{"p", 35, true},      KeyName{"l", 37, true},        KeyName{"j", 38, true},
    KeyName{"k", 40, true},      KeyName{"n", 45, true},        KeyName{"m", 46, true},
    KeyName{"return", 36, false}, KeyName{"enter", 36, false},  KeyName{"tab", 48, false},
    KeyName{"space", 49, true},  KeyName{"delete", 51, false},  KeyName{"backspace", 51, false},
    KeyName{"escape", 53, false}, KeyName{"esc", 53, false},    KeyName{"home", 115, false},
    KeyName{"end", 119, false},  KeyName{"left", 123, false},   KeyName{"right", 124, false},
    KeyName{"down", 125, false}, KeyName{"up", 126, false},
};

const KeyName* find_key(std::string_view name) {
  for (const KeyName& key : kKeys) {
    if (key.name == name) return &key;
  }
  return nullptr;
}

constexpr std::array<std::pair<std::string_view, std::uint64_t>, 7> kModifiers = {{
    {"cmd", plat::event_flag::kCommand},
    {"command", plat::event_flag::kCommand},
    {"alt", plat::event_flag::kOption},
    {"option", plat::event_flag::kOption},
    {"ctrl", plat::event_flag::kControl},
    {"control", plat::event_flag::kControl},
    {"shift", plat::event_flag::kShift},
}};

}  // namespace

std::optional<std::uint16_t> key_code_for_name(std::string_view name) {
  const KeyName* key = find_key(name);
  if (!key) return std::nullopt;
  return key->code;
}

Expected<std::uint64_t, ToolError> parse_modifiers(const Json* modifiers) {
  if (!modifiers) return std::uint64_t{0};
  if (!modifiers->is_array()) return unexpected(ToolError{code::INVALID_ARGUMENT, "modifiers must be an array"});
  std::uint64_t flags = 0;
  for (const Json& name : modifiers->as_array()) {
    if (!name.is_string()) return unexpected(ToolError{code::INVALID_ARGUMENT, "modifiers must contain strings"});
    bool known = false;
    for (const auto& [modifier, flag] : kModifiers) {
      if (modifier == name.as_string()) {
        flags |= flag;
        known = true;
      }
    }
    if (!known) return unexpected(ToolError{code::INVALID_ARGUMENT, "Unsupported modifier"});
  }
  return flags;
}

bool shortcut_allowed(std::string_view key, std::uint64_t flags) {
  const bool command = flags & plat::event_flag::kCommand;
  const bool option = flags & plat::event_flag::kOption;
  if (key == "q" && command) return false;
  if ((key == "escape" || key == "esc") && command && option) return false;
  return true;
}

bool key_produces_text(std::string_view key, std::uint64_t flags) {
  const KeyName* found = find_key(key);
  if (!found) return false;
  const bool command = flags & plat::event_flag::kCommand;
  const bool control = flags & plat::event_flag::kControl;
  if (command) return key == "v" && !control;
  return found->character && !control;
}

}  // namespace halvix
