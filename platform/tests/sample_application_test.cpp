#include <gtest/gtest.h>

#include <cerrno>

#include "support/manual_desktop.hpp"

namespace {

using namespace std::chrono_literals;
using plat::AxElement;
using plat::AxError;
using plat::AxValue;

constexpr std::int32_t kPid = 4194401;

struct SampleDesktop : ManualDesktop {
  SampleDesktop() : ManualDesktop(std::string(plat::sim::default_description())) {}
  plat::Accessibility& ax() { return desktop->accessibility(); }
  std::string text(const char* node, const char* attribute = "AXValue") {
    auto result = ax().copy_attribute(AxElement{kPid, node}, attribute);
    return result.value && result.value->string() ? *result.value->string() : "(none)";
  }
  std::vector<std::string> app_windows() {
    std::vector<std::string> ids;
    auto result = ax().copy_attribute(ax().application_element(kPid), "AXWindows");
    for (const auto& item : *result.value->array()) ids.push_back(item.element()->node);
    return ids;
  }
  std::vector<double> listed_windows() {
    std::vector<double> ids;
    auto list = desktop->window_server().copy_window_list(plat::WindowListOption::all);
    for (const auto& entry : *list) {
      ids.push_back(*entry.find(plat::window_key::kNumber)->number());
    }
    return ids;
  }
  AxError press(const char* node) { return ax().perform_action(AxElement{kPid, node}, "AXPress"); }
};

TEST(SampleApplication, ConfirmationDialogClearsTheNote) {
  SampleDesktop sim;
  EXPECT_EQ(sim.ax().set_attribute(AxElement{kPid, "note"}, "AXValue", AxValue{std::string("buy milk")}), 0);
  EXPECT_EQ(sim.text("note"), "buy milk");
  EXPECT_EQ(sim.listed_windows(), (std::vector<double>{4101}));

  EXPECT_EQ(sim.press("clear"), 0);
  EXPECT_EQ(sim.listed_windows(), (std::vector<double>{4102, 4101}));
  EXPECT_EQ(sim.app_windows(), (std::vector<std::string>{"window", "confirm"}));
  EXPECT_EQ(sim.text("confirm", "AXSubrole"), "AXDialog");
  EXPECT_EQ(*sim.ax().copy_attribute(AxElement{kPid, "confirm"}, "AXModal").value, AxValue{true});
  EXPECT_EQ(*sim.ax().copy_attribute(AxElement{kPid, "confirmClear"}, "AXWindow").value, (AxValue{AxElement{kPid, "confirm"}}));
  EXPECT_EQ(*sim.ax().copy_attribute(AxElement{kPid, "confirm"}, "AXPosition").value, (AxValue{plat::Point{520, 300}}));

  EXPECT_EQ(sim.press("confirmCancel"), 0);
  EXPECT_EQ(sim.listed_windows(), (std::vector<double>{4101}));
  EXPECT_EQ(sim.text("note"), "buy milk");

  EXPECT_EQ(sim.press("clear"), 0);
  EXPECT_EQ(sim.press("confirmClear"), 0);
  EXPECT_EQ(sim.text("note"), "");
  EXPECT_EQ(sim.text("status"), "Cleared");
  EXPECT_EQ(sim.app_windows(), (std::vector<std::string>{"window"}));
  EXPECT_EQ(sim.listed_windows(), (std::vector<double>{4101}));
}

TEST(SampleApplication, SaveByButtonClickMenuOrReturn) {
  struct Case {
    const char* how;
  } cases[] = {{"button"}, {"click"}, {"menu"}, {"return"}};
  for (const auto& c : cases) {
    SampleDesktop sim;
    std::string how = c.how;
    if (how == "button") {
      EXPECT_EQ(sim.press("save"), 0);
    } else if (how == "click") {
      auto& events = sim.desktop->events();
      for (auto type : {plat::MouseEventType::left_down, plat::MouseEventType::left_up}) {
        auto event = *events.create_mouse_event(type, plat::Point{1040, 700}, plat::MouseButton::left);
        event.click_state = 1;
        events.post_to_pid(kPid, event);
      }
    } else if (how == "menu") {
      auto bar = sim.ax().copy_attribute(sim.ax().application_element(kPid), "AXMenuBar");
      auto children = sim.ax().copy_attribute(*bar.value->element(), "AXChildren");
      const auto* menus = children.value->array();
      ASSERT_EQ(menus->size(), 2u);
      EXPECT_EQ(sim.text(menus->at(1).element()->node.c_str(), "AXTitle"), "File");
      EXPECT_EQ(sim.press("menuSave"), 0);
      EXPECT_EQ(*sim.ax().copy_attribute(AxElement{kPid, "menuClear"}, "AXEnabled").value, AxValue{false});
    } else {
      auto key = *sim.desktop->events().create_keyboard_event(36, true);
      sim.desktop->events().post_to_pid(kPid, key);
    }
    EXPECT_EQ(sim.text("window", "AXTitle"), "Saved") << how;
    EXPECT_EQ(sim.text("status"), "Saved") << how;
    auto list = *sim.desktop->window_server().copy_window_list(plat::WindowListOption::all);
    EXPECT_EQ(*list[0].find(plat::window_key::kName)->string(), "Saved") << how;
  }
}

TEST(SampleApplication, TypingLayoutAndQuitting) {
  SampleDesktop sim;
  auto& events = sim.desktop->events();
  for (std::uint16_t keycode : {4, 34}) events.post_to_pid(kPid, *events.create_keyboard_event(keycode, true));
  EXPECT_EQ(sim.text("note"), "hi");

  // Moving the window moves its elements' frames along.
  EXPECT_EQ(sim.ax().set_attribute(AxElement{kPid, "window"}, "AXPosition", AxValue{plat::Point{0, 38}}), 0);
  EXPECT_EQ(*sim.ax().copy_attribute(AxElement{kPid, "note"}, "AXPosition").value, (AxValue{plat::Point{24, 110}}));
  EXPECT_EQ(sim.ax().set_attribute(AxElement{kPid, "window"}, "AXSize", AxValue{plat::Size{720, 862}}), 0);
  auto list = *sim.desktop->window_server().copy_window_list(plat::WindowListOption::all);
  EXPECT_EQ(*list[0].find(plat::window_key::kBounds)->find("Height")->number(), 862);

  EXPECT_TRUE(sim.desktop->workspace().terminate(kPid));
  sim.clock->advance(149ms);
  EXPECT_EQ(sim.desktop->processes().signal_probe(kPid), 0);
  sim.clock->advance(1ms);
  EXPECT_EQ(sim.desktop->processes().signal_probe(kPid), ESRCH);
  EXPECT_TRUE(sim.listed_windows().empty());
}

}  // namespace
