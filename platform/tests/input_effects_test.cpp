#include <gtest/gtest.h>

#include "support/manual_desktop.hpp"

namespace {

using namespace std::chrono_literals;
using plat::AxElement;
using plat::KeyboardEvent;
using plat::MouseEvent;
using plat::MouseEventType;
namespace flag = plat::event_flag;

constexpr std::int32_t kFront = 4195000;
constexpr std::int32_t kBack = 4195001;
constexpr std::int32_t kDeaf = 4195002;

const char* kDesktop = R"({
  "processes": [
    {"pid": 4195000, "executable": "/a", "app": {"name": "Front", "active": true, "clickPresses": true}},
    {"pid": 4195001, "executable": "/b", "app": {"name": "Back", "acceptsBackgroundKeys": true, "eventLatencyMs": 50}},
    {"pid": 4195002, "executable": "/c", "app": {"name": "Deaf"}}
  ],
  "pasteboard": {"text": "pasted", "changeCount": 7},
  "ax": {
    "4195000": {
      "defaultButton": "ok",
      "application": {"windows": ["w"], "focused": "field"},
      "nodes": {
        "w": {"AXRole": "AXWindow", "children": ["field", "panel", "list"]},
        "list": {"AXRole": "AXScrollArea", "AXValue": 10, "frame": [200, 0, 200, 100], "scrollable": true},
        "field": {"AXRole": "AXTextField", "AXValue": "ab", "frame": [10, 10, 100, 20]},
        "panel": {"AXRole": "AXGroup", "frame": [0, 100, 400, 200], "children": ["ok"],
                  "actions": {"AXPress": {"do": [{"setAttribute": {"node": "field", "attribute": "AXValue", "value": "panel"}}]}}},
        "ok": {"AXRole": "AXButton", "frame": [50, 150, 80, 30],
               "actions": {"AXPress": {"do": [{"setAttribute": {"node": "w", "attribute": "AXTitle", "value": "pressed"}}]}}}
      }
    },
    "4195001": {"application": {"focused": "field"}, "nodes": {"field": {"AXRole": "AXTextField", "AXValue": ""}}},
    "4195002": {"application": {"focused": "field"}, "nodes": {"field": {"AXRole": "AXTextField", "AXValue": ""}}}
  },
  "windows": [
    {"id": 1, "pid": 4195000, "bounds": [0, 0, 400, 400], "ax": "w"}
  ],
  "faults": {"eventCreation": {"keyboard": [3], "scroll": [1]}}
})";

std::string value_of(ManualDesktop& sim, std::int32_t pid, const char* node) {
  auto result = sim.desktop->accessibility().copy_attribute(AxElement{pid, node}, "AXValue");
  return result.value && result.value->string() ? *result.value->string() : "(none)";
}

KeyboardEvent key(std::uint16_t keycode, std::uint64_t flags = 0, std::u16string text = {}) {
  KeyboardEvent event;
  event.keycode = keycode;
  event.flags = flags;
  event.unicode = std::move(text);
  return event;
}

TEST(KeyboardEffects, KeysEditTheFocusedField) {
  struct Case {
    const char* what;
    KeyboardEvent event;
    const char* value;
  } cases[] = {
      {"letter", key(0), "aba"},
      {"shifted letter", key(0, flag::kShift), "abA"},
      {"shifted digit", key(18, flag::kShift), "ab!"},
      {"space", key(49), "ab "},
      {"text event", key(0, 0, u"héllo 🙂"), "abhéllo 🙂"},
      {"delete", key(51), "a"},
      {"command-V pastes", key(9, flag::kCommand), "abpasted"},
      {"other command keys do nothing", key(0, flag::kCommand), "ab"},
      {"control keys do nothing", key(0, flag::kControl), "ab"},
  };
  for (const auto& c : cases) {
    ManualDesktop sim(kDesktop);
    sim.desktop->events().post_to_pid(kFront, c.event);
    EXPECT_EQ(value_of(sim, kFront, "field"), c.value) << c.what;
  }
}

TEST(KeyboardEffects, OnlyKeyDownsOfFrontOrListeningApplicationsArrive) {
  ManualDesktop sim(kDesktop);
  auto& events = sim.desktop->events();
  auto up = key(0);
  up.down = false;
  events.post_to_pid(kFront, up);
  EXPECT_EQ(value_of(sim, kFront, "field"), "ab");

  events.post_to_pid(kDeaf, key(0));
  EXPECT_EQ(value_of(sim, kDeaf, "field"), "");

  events.post_to_pid(kBack, key(0));
  EXPECT_EQ(value_of(sim, kBack, "field"), "") << "the background application's latency is 50 ms";
  sim.clock->advance(50ms);
  EXPECT_EQ(value_of(sim, kBack, "field"), "a");

  auto inputs = sim.log("input");
  ASSERT_EQ(inputs.size(), 3u);
  EXPECT_EQ(inputs[0]["target"], "pid");
  EXPECT_EQ(inputs[0]["down"], false);
  EXPECT_EQ(inputs[1]["pid"], kDeaf);
  auto deliveries = sim.log("keyDelivered");
  ASSERT_EQ(deliveries.size(), 1u);
  EXPECT_EQ(deliveries[0]["pid"], kBack);
  EXPECT_EQ(deliveries[0]["t"], 50.0);
}

TEST(KeyboardEffects, PasteReadsThePasteboardWhenTheKeyArrives) {
  ManualDesktop sim(kDesktop);
  sim.desktop->events().post_to_pid(kBack, key(9, flag::kCommand));
  sim.desktop->apply(R"({"writePasteboard": "later"})");
  sim.clock->advance(50ms);
  EXPECT_EQ(value_of(sim, kBack, "field"), "later");
  EXPECT_EQ(sim.desktop->pasteboard().change_count(), 8);
}

TEST(KeyboardEffects, ReturnPressesTheDefaultButtonAndHidKeysGoToTheFront) {
  ManualDesktop sim(kDesktop);
  sim.desktop->events().post_to_hid(key(36));
  auto title = sim.desktop->accessibility().copy_attribute(AxElement{kFront, "w"}, "AXTitle");
  EXPECT_EQ(*title.value->string(), "pressed");
  auto inputs = sim.log("input");
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0]["target"], "hid");
  EXPECT_FALSE(inputs[0].contains("pid"));
}

TEST(PointerEffects, SingleClicksPressTheDeepestElementUnderThePoint) {
  struct Case {
    const char* what;
    plat::Point point;
    std::int64_t click_state;
    bool via_hid;
    const char* title;  // window title afterwards ("" = unchanged)
    const char* field;
  } cases[] = {
      {"button inside the panel", {60, 160}, 1, false, "pressed", "ab"},
      {"panel outside the button", {300, 250}, 1, false, "", "panel"},
      {"double click's second release", {60, 160}, 2, false, "", "ab"},
      {"outside every element", {300, 50}, 1, false, "", "ab"},
      {"through the HID tap", {60, 160}, 1, true, "pressed", "ab"},
  };
  for (const auto& c : cases) {
    ManualDesktop sim(kDesktop);
    auto& events = sim.desktop->events();
    auto down = *events.create_mouse_event(MouseEventType::left_down, c.point, plat::MouseButton::left);
    auto up = *events.create_mouse_event(MouseEventType::left_up, c.point, plat::MouseButton::left);
    down.click_state = up.click_state = c.click_state;
    if (c.via_hid) {
      events.post_to_hid(down);
      events.post_to_hid(up);
    } else {
      events.post_to_pid(kFront, down);
      events.post_to_pid(kFront, up);
    }
    auto title = sim.desktop->accessibility().copy_attribute(AxElement{kFront, "w"}, "AXTitle");
    EXPECT_EQ(title.value && title.value->string() ? *title.value->string() : "", c.title) << c.what;
    EXPECT_EQ(value_of(sim, kFront, "field"), c.field) << c.what;
  }
}

TEST(PointerEffects, ScrollingChangesTheScrollableElementUnderThePointer) {
  struct Case {
    const char* what;
    plat::ScrollUnit unit;
    std::int32_t wheel1;
    std::optional<plat::Point> location;
    bool via_hid;
    double value;
  } cases[] = {
      {"three lines down", plat::ScrollUnit::line, -3, plat::Point{250, 50}, false, 13},
      {"pixels up", plat::ScrollUnit::pixel, 120, plat::Point{250, 50}, false, -2},
      {"at the pointer, through the HID tap", plat::ScrollUnit::line, -1, std::nullopt, true, 11},
      {"outside the element", plat::ScrollUnit::line, -3, plat::Point{50, 50}, false, 10},
  };
  for (const auto& c : cases) {
    ManualDesktop sim(kDesktop);
    auto& events = sim.desktop->events();
    events.post_to_hid(*events.create_mouse_event(MouseEventType::moved, plat::Point{300, 20}, plat::MouseButton::left));
    EXPECT_FALSE(events.create_scroll_event(c.unit, 2, 0, 0)) << "the first scroll creation is planned to fail";
    auto scroll = *events.create_scroll_event(c.unit, 2, c.wheel1, 0);
    scroll.location = c.location;
    if (c.via_hid) {
      events.post_to_hid(scroll);
    } else {
      events.post_to_pid(kFront, scroll);
    }
    auto value = sim.desktop->accessibility().copy_attribute(AxElement{kFront, "list"}, "AXValue");
    EXPECT_EQ(*value.value->number(), c.value) << c.what;
  }
}

TEST(EventCreation, PlannedCreationsFail) {
  ManualDesktop sim(kDesktop);
  auto& events = sim.desktop->events();
  EXPECT_TRUE(events.create_keyboard_event(0, true));
  EXPECT_TRUE(events.create_keyboard_event(0, false));
  EXPECT_FALSE(events.create_keyboard_event(0, true)) << "the third keyboard creation is planned to fail";
  EXPECT_TRUE(events.create_keyboard_event(0, true));
  EXPECT_FALSE(events.create_scroll_event(plat::ScrollUnit::line, 2, -3, 0));
  auto scroll = events.create_scroll_event(plat::ScrollUnit::pixel, 2, -120, 5);
  ASSERT_TRUE(scroll);
  scroll->location = plat::Point{7, 8};
  events.post_to_pid(kFront, *scroll);
  auto logged = sim.log("input").back();
  EXPECT_EQ(logged["event"], "scroll");
  EXPECT_EQ(logged["unit"], "pixel");
  EXPECT_EQ(logged["wheels"], nlohmann::json({-120, 5, 0}));
  EXPECT_EQ(logged["x"], 7.0);
}

TEST(Pasteboard, ItemsChangeCountAndWriteFailures) {
  ManualDesktop sim(kDesktop);
  auto& pasteboard = sim.desktop->pasteboard();
  ASSERT_EQ(pasteboard.items().size(), 1u);
  EXPECT_EQ(pasteboard.items()[0].representations[0].data, "pasted");
  EXPECT_EQ(pasteboard.clear_contents(), 8);
  EXPECT_TRUE(pasteboard.items().empty());
  EXPECT_TRUE(pasteboard.set_string("one", plat::kPasteboardPlainText));
  EXPECT_TRUE(pasteboard.set_string("<b>one</b>", "public.html"));
  EXPECT_EQ(pasteboard.change_count(), 8) << "writes after a clear do not count again";
  ASSERT_EQ(pasteboard.items().size(), 1u);
  EXPECT_EQ(pasteboard.items()[0].representations.size(), 2u);
  plat::PasteboardItem image{{{"public.png", std::string("\x89PNG", 4)}, {"public.tiff", std::nullopt}}};
  EXPECT_TRUE(pasteboard.write_items({image}));
  EXPECT_EQ(pasteboard.items().back(), image);

  ManualDesktop failing(R"({"pasteboard": {"writeFails": true}})");
  EXPECT_FALSE(failing.desktop->pasteboard().set_string("x", plat::kPasteboardPlainText));
  EXPECT_FALSE(failing.desktop->pasteboard().write_items({image}));
  EXPECT_TRUE(failing.desktop->pasteboard().items().empty());
}

}  // namespace
