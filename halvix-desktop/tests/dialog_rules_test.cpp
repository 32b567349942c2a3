// The rules that decide which windows are companion prompts, how a press names its dialog, and when a
// pressed dialog counts as still present.
#include <gtest/gtest.h>

#include <map>

#include "macos/dialogs/companion_relation.hpp"
#include "macos/dialogs/dialog_entry.hpp"
#include "macos/dialogs/dialog_selector.hpp"
#include "macos/dialogs/excluded_prompt_owners.hpp"
#include "protocol/json_reader.hpp"
#include "protocol/utf8.hpp"

namespace halvix {
namespace {

Json json(const char* text) { return *parse_json(text); }

TEST(CompanionRules, CoveringNeedsOverlapMinimumSizeAndAtMostFortyPercent) {
  // One owner window of 1000 x 500 = 500000 square points; 40 % is 200000.
  const std::vector<WindowBounds> owner = {{100, 100, 1000, 500}};
  struct Case {
    WindowBounds bounds;
    bool covering;
  };
  const Case cases[] = {
      {{200, 200, 400, 500}, true},    // exactly 40 %
      {{200, 200, 400, 501}, false},   // just over 40 %
      {{200, 200, 120, 60}, true},     // the smallest size counted
      {{200, 200, 119, 60}, false},    // too narrow
      {{200, 200, 120, 59}, false},    // too low
      {{1100, 200, 200, 200}, false},  // touches the right edge only
      {{1099, 200, 200, 200}, true},   // overlaps by one point
      {{0, 0, 121, 101}, true},        // overlaps the top-left corner
      {{0, 0, 150, 100}, false},       // ends where the owner window starts
  };
  for (const auto& c : cases) {
    EXPECT_EQ(covers_owner_window(c.bounds, owner), c.covering)
        << c.bounds[0] << "," << c.bounds[1] << " " << c.bounds[2] << "x" << c.bounds[3];
  }
  // The share is taken of the window it overlaps: small next to one, fine next to another.
  const std::vector<WindowBounds> two = {{0, 0, 300, 300}, {1000, 0, 1000, 1000}};
  EXPECT_FALSE(covers_owner_window({100, 100, 300, 300}, two));
  EXPECT_TRUE(covers_owner_window({1000, 100, 300, 300}, two));
  EXPECT_FALSE(covers_owner_window({100, 100, 300, 300}, {}));
}

TEST(CompanionRules, DialogSizeBounds) {
  EXPECT_TRUE(is_dialog_sized({0, 0, 120, 60}));
  EXPECT_TRUE(is_dialog_sized({0, 0, 900, 700}));
  EXPECT_FALSE(is_dialog_sized({0, 0, 901, 700}));
  EXPECT_FALSE(is_dialog_sized({0, 0, 900, 701}));
  EXPECT_FALSE(is_dialog_sized({0, 0, 119.5, 300}));
  EXPECT_FALSE(is_dialog_sized({0, 0, 300, 59.5}));
}

TEST(CompanionRules, BundleFamilyIsTheOwnersIdentifierOrItsExtension) {
  struct Case {
    const char* owner;
    const char* candidate;
    bool family;
  };
  const Case cases[] = {
      {"com.example.editor", "com.example.editor", true},
      {"com.example.editor", "com.example.editor.helper", true},
      {"com.example.editor", "COM.Example.Editor.Helper", true},
      {"com.example.editor", "com.example.other", false},  // same vendor only
      {"com.example.editor", "com.example", false},
      {"com.example.editor", "com.example.editorx", false},
      {"com.example.editor", "com.example.editor-helper", false},
      {"com.example.editor", "org.example.editor", false},
      {"", ".anything", false},
      {"", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bundle_extends_owner(c.owner, c.candidate), c.family) << c.owner << " / " << c.candidate;
  }
}

TEST(CompanionRules, DescendantsWithinEightGenerations) {
  // 1 <- 10 <- 11 <- ... <- 19 (each the child of the one before), 40 has an unreadable parent.
  std::map<std::int32_t, std::int32_t> parents = {{10, 1}};
  for (std::int32_t pid = 11; pid <= 19; ++pid) parents[pid] = pid - 1;
  const auto parent_of = [&](std::int32_t pid) -> std::optional<std::int32_t> {
    auto found = parents.find(pid);
    if (found == parents.end()) return std::nullopt;
    return found->second;
  };
  EXPECT_TRUE(descends_from(11, 10, parent_of));
  EXPECT_TRUE(descends_from(18, 10, parent_of));   // the eighth ancestor
  EXPECT_FALSE(descends_from(19, 10, parent_of));  // the ninth
  EXPECT_FALSE(descends_from(10, 10, parent_of));  // not its own descendant
  EXPECT_FALSE(descends_from(12, 1, parent_of));   // the walk stops below 2
  EXPECT_FALSE(descends_from(40, 10, parent_of));
  EXPECT_FALSE(descends_from(10, 11, parent_of));  // a parent is no descendant
}

TEST(CompanionRules, ExcludedOwnersCompareExactly) {
  EXPECT_TRUE(is_excluded_prompt_owner("SecurityAgent"));
  EXPECT_TRUE(is_excluded_prompt_owner("Keychain Access"));
  EXPECT_TRUE(is_excluded_prompt_owner("1Password"));
  EXPECT_FALSE(is_excluded_prompt_owner("securityagent"));
  EXPECT_FALSE(is_excluded_prompt_owner("1Password 7"));
  EXPECT_FALSE(is_excluded_prompt_owner(""));
}

TEST(DialogSelector, ReadsIndexWindowNumberAndButton) {
  struct Case {
    const char* params;
    std::uint64_t index;
    std::optional<std::uint32_t> window;
    const char* error;  // nullptr: read
  };
  const char* index_error = "index must be a non-negative integer";
  const char* window_error = "foreignWindowId must be a window number from 0 to 4294967295";
  const Case cases[] = {
      {R"({"button":"OK"})", 0, std::nullopt, nullptr},
      {R"({"button":"OK","index":3})", 3, std::nullopt, nullptr},
      {R"({"button":"OK","index":18446744073709551615})", 18446744073709551615u, std::nullopt, nullptr},
      {R"({"button":"OK","foreignWindowId":4294967295,"index":2})", 2, 4294967295u, nullptr},
      {R"({"button":"OK","foreignWindowId":0})", 0, 0u, nullptr},
      {R"({"button":"OK","index":-1})", 0, std::nullopt, index_error},
      {R"({"button":"OK","index":1.0})", 0, std::nullopt, index_error},
      {R"({"button":"OK","index":1e0})", 0, std::nullopt, index_error},
      {R"({"button":"OK","index":"1"})", 0, std::nullopt, index_error},
      {R"({"button":"OK","index":null})", 0, std::nullopt, index_error},
      {R"({"button":"OK","foreignWindowId":4294967296})", 0, std::nullopt, window_error},
      {R"({"button":"OK","foreignWindowId":-5})", 0, std::nullopt, window_error},
      {R"({"button":"OK","foreignWindowId":77.5})", 0, std::nullopt, window_error},
      {R"({"button":"OK","foreignWindowId":null})", 0, std::nullopt, window_error},
      {R"({})", 0, std::nullopt, "button is required"},
      {R"({"button":7})", 0, std::nullopt, "button is required"},
      // Members are examined in the order index, button, window number.
      {R"({"index":-1,"foreignWindowId":-1})", 0, std::nullopt, index_error},
      {R"({"foreignWindowId":-1})", 0, std::nullopt, "button is required"},
  };
  for (const auto& c : cases) {
    auto selector = read_dialog_selector(json(c.params));
    if (c.error) {
      ASSERT_FALSE(selector) << c.params;
      EXPECT_EQ(selector.error(), (ToolError{code::INVALID_ARGUMENT, c.error})) << c.params;
      continue;
    }
    ASSERT_TRUE(selector) << c.params;
    EXPECT_EQ(selector->index, c.index) << c.params;
    EXPECT_EQ(selector->foreign_window_id, c.window) << c.params;
    EXPECT_EQ(selector->button, "OK") << c.params;
  }
}

TEST(DialogPresence, SameKindTextsButtonsAndWindowUnlessOneHasNone) {
  const Json pressed =
      json(R"({"kind":"dialog","title":"A","texts":["Save?"],"buttons":["OK","Cancel"],"windowId":7,"bounds":[0,0,1,1]})");
  struct Case {
    const char* scanned;
    bool same;
  };
  const Case cases[] = {
      {R"({"kind":"dialog","title":"B","texts":["Save?"],"buttons":["OK","Cancel"],"windowId":7,"bounds":[5,5,9,9]})", true},
      {R"({"kind":"dialog","texts":["Save?"],"buttons":["OK","Cancel"],"windowId":null})", true},
      {R"({"kind":"dialog","texts":["Save?"],"buttons":["OK","Cancel"]})", true},
      {R"({"kind":"dialog","texts":["Save?"],"buttons":["OK","Cancel"],"windowId":8})", false},
      {R"({"kind":"sheet","texts":["Save?"],"buttons":["OK","Cancel"],"windowId":7})", false},
      {R"({"kind":"dialog","texts":["Saved"],"buttons":["OK","Cancel"],"windowId":7})", false},
      {R"({"kind":"dialog","texts":["Save?"],"buttons":["Cancel","OK"],"windowId":7})", false},
      {R"({"kind":"dialog","buttons":["OK","Cancel"],"windowId":7})", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_same_dialog(json(c.scanned), pressed), c.same) << c.scanned;
  // Missing members on both sides count as equal nulls.
  EXPECT_TRUE(is_same_dialog(json(R"({"kind":"dialog"})"), json(R"({"kind":"dialog","texts":null})")));
}

TEST(DialogText, LeadingScalarsAndBlankText) {
  EXPECT_EQ(leading_scalars("OK", 80), "OK");
  EXPECT_EQ(leading_scalars("abcdef", 3), "abc");
  EXPECT_EQ(leading_scalars("保存文件", 2), "保存");
  EXPECT_EQ(leading_scalars("a😀b", 2), "a😀");
  EXPECT_EQ(leading_scalars("e\u0301x", 1), "e");  // a combining mark is a scalar of its own
  EXPECT_EQ(leading_scalars("abc", 0), "");
  EXPECT_EQ(leading_scalars("\xff\xfe" "a", 1), "\xff");  // never runs past invalid bytes
  EXPECT_TRUE(is_blank(""));
  EXPECT_TRUE(is_blank(" \t\n\u00a0\u3000"));
  EXPECT_FALSE(is_blank(" OK "));
  EXPECT_FALSE(is_blank("\u200b"));  // a zero-width space is not white space
}

}  // namespace
}  // namespace halvix
