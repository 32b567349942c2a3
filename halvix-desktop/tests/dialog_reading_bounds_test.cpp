// How far dialog reading goes: the element, child, depth, text and button bounds of the content walk, the
// depth of the sheet search, and the companion scan's stop after four prompts. In process, on a simulated
// desktop built for each case.
#include <gtest/gtest.h>

#include "macos/dialogs/dialog_content.hpp"
#include "macos/dialogs/foreign_dialog_scan.hpp"
#include "macos/dialogs/owned_dialog_scan.hpp"
#include "platform/sim/desktop.hpp"
#include "protocol/json_writer.hpp"
#include "support/interactive_host.hpp"

namespace halvix {
namespace {

using test::member;
constexpr std::int32_t kOwner = 4194401;

// Builds the accessibility nodes of one application.
class Tree {
 public:
  // A node with the role and title; returns its id.
  std::string add(const std::string& role, const std::string& title = {}, std::vector<std::string> children = {}) {
    const std::string id = "n" + std::to_string(nodes_.as_object().size());
    Json node = Json::object({{"AXRole", role}});
    if (!title.empty()) node[role == "AXStaticText" ? "AXValue" : "AXTitle"] = title;
    if (!children.empty()) node["children"] = ids(children);
    nodes_[id] = std::move(node);
    return id;
  }
  std::vector<std::string> many(int count, const std::string& role, const std::string& title = {}) {
    std::vector<std::string> made;
    for (int i = 0; i < count; ++i) made.push_back(add(role, title.empty() ? "" : title + std::to_string(i + 1)));
    return made;
  }
  Json& node(const std::string& id) { return nodes_[id]; }
  Json nodes() const { return nodes_; }
  static Json ids(const std::vector<std::string>& list) {
    Json::Array items(list.begin(), list.end());
    return Json(std::move(items));
  }

 private:
  Json nodes_ = Json::object();
};

Json process(std::int32_t pid, const std::string& name, std::int32_t parent = 1) {
  return Json::object({{"pid", pid},
                       {"start", "1717000000000001"},
                       {"ppid", parent},
                       {"executable", "/Applications/" + name},
                       {"app", Json::object({{"name", name}})}});
}

Json application(const std::vector<std::string>& windows, const Tree& tree) {
  return Json::object({{"application", Json::object({{"AXRole", "AXApplication"}, {"windows", Tree::ids(windows)}})},
                       {"nodes", tree.nodes()}});
}

void install_owner_tree(const Tree& tree, const std::string& window) {
  const Json description = Json::object({{"processes", Json::array({process(kOwner, "Editor")})},
                                         {"ax", Json::object({{std::to_string(kOwner), application({window}, tree)}})}});
  plat::install(plat::sim::Desktop::from_json(to_compact_json(description)));
}

DialogContent content_of(const Tree& tree, const std::string& root) {
  install_owner_tree(tree, root);
  return collect_dialog_content(plat::AxElement{kOwner, root});
}

std::vector<std::string> titles(const DialogContent& content) {
  std::vector<std::string> found;
  for (const DialogButton& button : content.buttons) found.push_back(button.title);
  return found;
}

TEST(DialogReadingBounds, AtMostEightTextsAndButtonsInFindingOrder) {
  Tree tree;
  auto children = tree.many(10, "AXButton", "B");
  const auto texts = tree.many(10, "AXStaticText", "T");
  children.insert(children.end(), texts.begin(), texts.end());
  const std::string root = tree.add("AXWindow", "Dialog", children);
  const DialogContent content = content_of(tree, root);
  EXPECT_EQ(titles(content), (std::vector<std::string>{"B1", "B2", "B3", "B4", "B5", "B6", "B7", "B8"}));
  EXPECT_EQ(content.texts, (std::vector<std::string>{"T1", "T2", "T3", "T4", "T5", "T6", "T7", "T8"}));
}

TEST(DialogReadingBounds, TextsAndTitlesAreCutByCharacters) {
  Tree tree;
  std::string long_text;
  for (int i = 0; i < 250; ++i) long_text += "é";
  const std::string text = tree.add("AXStaticText", long_text);
  const std::string button = tree.add("AXButton", std::string(81, 'x'));
  const std::string root = tree.add("AXWindow", "Dialog", {text, button});
  const DialogContent content = content_of(tree, root);
  ASSERT_EQ(content.texts.size(), 1u);
  EXPECT_EQ(content.texts[0], long_text.substr(0, 240 * 2));  // two bytes per character
  EXPECT_EQ(titles(content), (std::vector<std::string>{std::string(80, 'x')}));
}

TEST(DialogReadingBounds, FortyChildrenFortyEightElementsFiveLevels) {
  struct Case {
    const char* name;
    std::function<std::string(Tree&)> build;  // returns the root
    std::vector<std::string> buttons;
  };
  const Case cases[] = {
      {"the 41st child is never queued",
       [](Tree& t) {
         auto children = t.many(39, "AXGroup");
         children.push_back(t.add("AXButton", "Fortieth"));
         children.push_back(t.add("AXButton", "FortyFirst"));
         return t.add("AXWindow", "", children);
       },
       {"Fortieth"}},
      {"the 48th element is examined, the 49th is not",
       [](Tree& t) {
         // Root, two groups, the first group's 40 children: 43 elements; then the second group's children.
         auto first = t.add("AXGroup", "", t.many(40, "AXGroup"));
         auto second_children = t.many(4, "AXGroup");
         second_children.push_back(t.add("AXButton", "Examined"));  // element 48
         second_children.push_back(t.add("AXButton", "Beyond"));    // element 49
         auto second = t.add("AXGroup", "", second_children);
         return t.add("AXWindow", "", {first, second});
       },
       {"Examined"}},
      {"elements five levels down are read, their children are not",
       [](Tree& t) {
         auto six = t.add("AXButton", "Six");
         auto five = t.add("AXButton", "Five", {six});
         auto chain = five;
         for (int level = 4; level >= 1; --level) chain = t.add("AXGroup", "", {chain});
         return t.add("AXWindow", "", {chain});
       },
       {"Five"}},
  };
  for (const auto& c : cases) {
    Tree tree;
    const std::string root = c.build(tree);
    EXPECT_EQ(titles(content_of(tree, root)), c.buttons) << c.name;
  }
}

TEST(DialogReadingBounds, SheetsAreFoundThreeLevelsDownAndNotInsideEachOther) {
  Tree tree;
  const std::string inner = tree.add("AXSheet", "", {tree.add("AXButton", "Inner")});
  const std::string level1 = tree.add("AXSheet", "", {tree.add("AXButton", "One"), inner});
  const std::string level3 = tree.add("AXSheet", "", {tree.add("AXButton", "Three")});
  const std::string level4 = tree.add("AXSheet", "", {tree.add("AXButton", "Four")});
  const std::string deep = tree.add("AXGroup", "", {tree.add("AXGroup", "", {level4})});
  const std::string shallow = tree.add("AXGroup", "", {tree.add("AXGroup", "", {level3}), deep});
  const std::string window = tree.add("AXWindow", "Document", {level1, shallow});
  tree.node(window)["AXSubrole"] = "AXStandardWindow";
  install_owner_tree(tree, window);

  auto entries = scan_owned_dialogs(kOwner);
  ASSERT_TRUE(entries);
  std::vector<Json> buttons;
  for (const DialogEntry& entry : *entries) buttons.push_back(member(entry.description, {"buttons"}));
  // The first sheet's content walk reaches into the sheet inside it.
  EXPECT_EQ(buttons, (std::vector<Json>{Json::array({"One", "Inner"}), Json::array({"Three"})}));
}

TEST(DialogReadingBounds, CompanionScanStopsAfterFourPrompts) {
  Json processes = Json::array({process(kOwner, "Editor")});
  Json trees = Json::object();
  Json windows = Json::array();
  for (int i = 0; i < 6; ++i) {
    const std::int32_t pid = kOwner + 1 + i;
    processes.as_array().push_back(process(pid, "Helper" + std::to_string(i), kOwner));
    Tree tree;
    const std::string window = tree.add("AXWindow", "Prompt " + std::to_string(i), {tree.add("AXButton", "OK")});
    trees[std::to_string(pid)] = application({window}, tree);
    windows.as_array().push_back(Json::object({{"id", 700 + i},
                                               {"pid", pid},
                                               {"bounds", Json::array({10.0 + i, 10.0, 300.0, 200.0})},
                                               {"ax", window}}));
  }
  const Json description = Json::object({{"processes", processes}, {"ax", trees}, {"windows", windows}});
  plat::install(plat::sim::Desktop::from_json(to_compact_json(description)));

  auto entries = scan_foreign_dialogs(ProcessIdentity{kOwner, "1717000000000001", "/Applications/Editor"});
  ASSERT_TRUE(entries);
  std::vector<Json> numbers;
  for (const DialogEntry& entry : *entries) numbers.push_back(member(entry.description, {"windowId"}));
  EXPECT_EQ(numbers, (std::vector<Json>{Json(700), Json(701), Json(702), Json(703)}));
}

}  // namespace
}  // namespace halvix
