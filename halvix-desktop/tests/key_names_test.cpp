// Key names, modifiers, refused shortcuts and which keys write text.
#include <gtest/gtest.h>

#include "macos/act/key_names.hpp"
#include "platform/events.hpp"
#include "protocol/json_reader.hpp"

namespace halvix {
namespace {

constexpr std::uint64_t kCmd = plat::event_flag::kCommand;
constexpr std::uint64_t kOpt = plat::event_flag::kOption;
constexpr std::uint64_t kCtrl = plat::event_flag::kControl;
constexpr std::uint64_t kShift = plat::event_flag::kShift;

TEST(KeyNames, EveryNameMapsToItsUsLayoutCode) {
  const std::pair<const char*, int> table[] = {
      {"a", 0},       {"s", 1},       {"d", 2},          {"f", 3},      {"h", 4},       {"g", 5},    {"z", 6},
      {"x", 7},       {"c", 8},       {"v", 9},          {"b", 11},     {"q", 12},      {"w", 13},   {"e", 14},
      {"r", 15},      {"y", 16},      {"t", 17},         {"1", 18},     {"2", 19},      {"3", 20},   {"4", 21},
      {"6", 22},      {"5", 23},      {"9", 25},         {"7", 26},     {"8", 28},      {"0", 29},   {"o", 31},
      {"u", 32},      {"i", 34},      {"p", 35},         {"l", 37},     {"j", 38},      {"k", 40},   {"n", 45},
      {"m", 46},      {"return", 36}, {"enter", 36},     {"tab", 48},   {"space", 49},  {"delete", 51},
      {"backspace", 51}, {"escape", 53}, {"esc", 53},    {"home", 115}, {"end", 119},   {"left", 123},
      {"right", 124}, {"down", 125},  {"up", 126},
  };
  for (const auto& [name, code] : table) EXPECT_EQ(key_code_for_name(name), code) << name;
  for (const char* unsupported : {"A", "Return", "f1", "pageup", ".", "", " a", "10"}) {
    EXPECT_EQ(key_code_for_name(unsupported), std::nullopt) << unsupported;
  }
}

TEST(KeyNames, ModifiersAreAnArrayOfKnownLowerCaseNames) {
  struct Case {
    const char* params;  // {"modifiers": ...} or {}
    std::uint64_t flags;
    const char* error;
  };
  const Case cases[] = {
      {R"({})", 0, nullptr},
      {R"({"modifiers":[]})", 0, nullptr},
      {R"({"modifiers":["cmd","command"]})", kCmd, nullptr},
      {R"({"modifiers":["alt","option","ctrl","control","shift"]})", kOpt | kCtrl | kShift, nullptr},
      {R"({"modifiers":null})", 0, "modifiers must be an array"},
      {R"({"modifiers":"cmd"})", 0, "modifiers must be an array"},
      {R"({"modifiers":["cmd",1]})", 0, "modifiers must contain strings"},
      {R"({"modifiers":["Cmd"]})", 0, "Unsupported modifier"},
      {R"({"modifiers":[""]})", 0, "Unsupported modifier"},
      {R"({"modifiers":["fn"]})", 0, "Unsupported modifier"},
  };
  for (const Case& c : cases) {
    const Json params = *parse_json(c.params);
    auto flags = parse_modifiers(params.find("modifiers"));
    if (c.error) {
      ASSERT_FALSE(flags) << c.params;
      EXPECT_EQ(flags.error(), (ToolError{code::INVALID_ARGUMENT, c.error})) << c.params;
    } else {
      ASSERT_TRUE(flags) << c.params;
      EXPECT_EQ(*flags, c.flags) << c.params;
    }
  }
}

TEST(KeyNames, QuitAndForceQuitShortcutsAreRefusedWhateverElseIsHeld) {
  struct Case {
    const char* key;
    std::uint64_t flags;
    bool allowed;
  };
  const Case cases[] = {
      {"q", kCmd, false},          {"q", kCmd | kShift | kCtrl, false}, {"q", kCtrl, true},
      {"q", 0, true},              {"esc", kCmd | kOpt, false},         {"escape", kCmd | kOpt | kShift, false},
      {"escape", kCmd, true},      {"esc", kOpt, true},                 {"w", kCmd, true},
  };
  for (const Case& c : cases) EXPECT_EQ(shortcut_allowed(c.key, c.flags), c.allowed) << c.key << " " << c.flags;
}

TEST(KeyNames, TextProducingKeys) {
  struct Case {
    const char* key;
    std::uint64_t flags;
    bool text;
  };
  const Case cases[] = {
      {"a", 0, true},        {"a", kShift, true},   {"a", kOpt, true},     {"7", 0, true},
      {"space", 0, true},    {"a", kCtrl, false},   {"a", kCmd, false},    {"v", kCmd, true},
      {"v", kCmd | kShift, true}, {"v", kCtrl, false}, {"return", 0, false}, {"tab", 0, false},
      {"delete", 0, false},  {"left", kShift, false}, {"escape", 0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(key_produces_text(c.key, c.flags), c.text) << c.key << " " << c.flags;
}

}  // namespace
}  // namespace halvix
