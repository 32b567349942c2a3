// A paste keeps the user's clipboard: what it saves (the first 32 items, the first 32 types of each, only
// data that can be read), what it puts back, and that it never empties the clipboard it could not restore.
#include "macos/insert/paste_text.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "macos/act/posted_input.hpp"
#include "platform/platform.hpp"
#include "platform/sim/clocks.hpp"
#include "platform/sim/desktop.hpp"

namespace halvix {
namespace {

constexpr std::int32_t kPid = 4194999;

// One application with a focused plain field that takes keys in the background, and `pasteboard` as the
// description's pasteboard section.
std::shared_ptr<plat::sim::Desktop> install_desktop(const std::string& pasteboard, const std::string& extra = "") {
  const std::string description = R"({"processes": [{"pid": 4194999, "executable": "/Applications/Editor",
      "app": {"name": "Editor", "acceptsBackgroundKeys": true}}],
    "ax": {"4194999": {"application": {"AXRole": "AXApplication", "focused": "field"},
      "nodes": {"field": {"AXRole": "AXTextField", "AXValue": "", "settable": ["AXValue"]}}}},
    "pasteboard": )" + pasteboard +
                                  extra + "}";
  auto desktop = plat::sim::Desktop::from_json(description, {std::make_shared<plat::sim::ManualClock>(), {}});
  plat::install(desktop);
  return desktop;
}

std::string item_json(int item, int types) {
  std::string text = "[";
  for (int type = 0; type < types; ++type) {
    if (type) text += ", ";
    text += R"({"type": "t)" + std::to_string(type) + R"(", "data": "item )" + std::to_string(item) + R"("})";
  }
  return text + "]";
}

TEST(PasteText, PutsBackTheFirst32ItemsWithTheirFirst32ReadableTypes) {
  // Item 0 has 33 types, item 1 a type without readable data between two others, item 2 no type at all,
  // then 31 more items: 34 in all.
  std::string items =
      "[" + item_json(0, 33) +
      R"(, [{"type": "a", "data": "1"}, {"type": "lazy", "data": null}, {"type": "b", "data": "2"}], [])";
  for (int item = 3; item < 34; ++item) items += ", " + item_json(item, 1);
  items += "]";
  install_desktop(R"({"items": )" + items + "}");

  PostedInput input(kPid);
  EXPECT_EQ(paste_text(kPid, input, "pasted"), std::nullopt);
  EXPECT_TRUE(input.anything_posted());

  const auto restored = plat::current().pasteboard().items();
  ASSERT_EQ(restored.size(), 32u);
  ASSERT_EQ(restored[0].representations.size(), 32u);
  EXPECT_EQ(restored[0].representations[31], (plat::PasteboardItem::Representation{"t31", "item 0"}));
  EXPECT_EQ(restored[1].representations, (std::vector<plat::PasteboardItem::Representation>{{"a", "1"}, {"b", "2"}}));
  EXPECT_TRUE(restored[2].representations.empty());
  EXPECT_EQ(restored[31].representations.front().data, "item 31");
}

TEST(PasteText, WithoutTheClassesToRestoreTheClipboardIsNotTouched) {
  for (const std::string missing : {"NSPasteboard", "NSPasteboardItem", "NSMutableArray"}) {
    SCOPED_TRACE(missing);
    auto desktop = install_desktop(R"({"text": "user clipboard", "changeCount": 7})",
                                   R"(, "missingClasses": [")" + missing + R"("])");
    PostedInput input(kPid);
    EXPECT_EQ(paste_text(kPid, input, "pasted"), (ToolError{code::PASTE_UNAVAILABLE, "No pasteboard available"}));
    EXPECT_FALSE(input.anything_posted());
    EXPECT_EQ(plat::current().pasteboard().change_count(), 7);
    EXPECT_EQ(plat::current().pasteboard().items().front().representations.front().data, "user clipboard");
  }
}

}  // namespace
}  // namespace halvix
