// dialogs and dialog_press through the real halvix-desktop on a simulated desktop: an editor with a sheet,
// a modal window and two identical dialogs; a helper it started, a plug-in of its own bundle, an application
// of the same vendor, a small note over its window, a large viewer, and an authentication prompt.
#include <sstream>

#include <gtest/gtest.h>

#include "protocol/json_reader.hpp"
#include "protocol/json_writer.hpp"
#include "support/desktop_host.hpp"
#include "support/files.hpp"
#include "support/interactive_host.hpp"
#include "support/sim_desktop.hpp"
#include "support/temp_dir.hpp"

namespace halvix {
namespace {

using test::AnswerError;
using test::answer_error;
using test::answer_result;
using test::read_file;
using test::InteractiveHost;
using test::member;

Json json(const std::string& text) {
  auto parsed = parse_json(text);
  if (!parsed) throw std::runtime_error("bad JSON in test: " + text);
  return std::move(*parsed);
}

// Replaces every "@name" with the pid: a number as a value, a string as a member name.
std::string with_pid(std::string text, const std::string& name, std::int32_t pid) {
  const std::string placeholder = "\"@" + name + "\"";
  for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at)) {
    const bool member_name = text.compare(at + placeholder.size(), 1, ":") == 0;
    const std::string number = std::to_string(pid);
    text.replace(at, placeholder.size(), member_name ? "\"" + number + "\"" : number);
  }
  return text;
}

const std::string kKeepBoth = "Keep both files and give the new one a numbered name so that nothing saved is ever lost";

class Dialogs : public ::testing::Test {
 protected:
  const std::int32_t editor = test::unique_sim_pid(0);
  const std::int32_t helper = test::unique_sim_pid(1);

  std::string description() const {
    std::string text = read_file(test::test_data("dialogs-desktop.json"));
    const char* names[] = {"editor", "helper", "plugin", "sibling", "coverer", "large", "agent"};
    for (int i = 0; i < 7; ++i) text = with_pid(text, names[i], test::unique_sim_pid(i));
    return text;
  }

  test::TempDir dir;
  test::SimDesktopFile desktop{description()};
  std::string log_path = dir.path("events.jsonl");

  InteractiveHost start_host() { return InteractiveHost({desktop.environment(), "HALVIX_SIM_LOG=" + log_path}); }

  void claim(InteractiveHost& host) {
    const Json claim = host.request(
        "claim", Json::object({{"pid", editor},
                               {"process_start", "1717000000000001"},
                               {"executable", "/Applications/Editor.app/Contents/MacOS/Editor"}}));
    ASSERT_EQ(answer_error(claim), AnswerError{});
  }

  // The accessibility actions the hosts performed, as [node, result, virtual ms].
  std::vector<Json> presses() const {
    std::vector<Json> found;
    std::istringstream lines(read_file(log_path));
    for (std::string line; std::getline(lines, line);) {
      const Json entry = json(line);
      if (member(entry, {"kind"}) == Json("axAction")) {
        found.push_back(Json::array({member(entry, {"node"}), member(entry, {"result"}), member(entry, {"t"})}));
      }
    }
    return found;
  }

  Json owned_dialogs() const {
    return json(R"([
      {"kind":"sheet","title":"Report.txt","subrole":null,"modal":true,"windowId":501,"bounds":[300.0,122.0,600.0,200.0],
       "texts":["Save changes to Report.txt?","Your changes will be lost."],"buttons":["Save","Don't Save"]},
      {"kind":"dialog","title":"Replace","subrole":"AXStandardWindow","modal":true,"windowId":502,
       "bounds":[400.0,300.0,400.0,200.0],"texts":["“Report.txt” already exists. Replace it?"],
       "buttons":["Replace","OK ",")" + kKeepBoth.substr(0, 80) + R"(","Help","Cancel","[Close window]"]},
      {"kind":"dialog","title":"First","subrole":"AXDialog","modal":false,"windowId":null,
       "bounds":[1200.0,600.0,200.0,100.0],"texts":["Continue?"],"buttons":["Continue"]},
      {"kind":"dialog","title":"Second","subrole":"AXDialog","modal":false,"windowId":null,
       "bounds":[1200.0,720.0,200.0,100.0],"texts":["Continue?"],"buttons":["Continue"]}])");
  }

  Json companion_prompts() const {
    std::string text = R"([
      {"kind":"companion","foreign":true,"application":"Editor Access","pid":"@helper","title":"Editor Access",
       "windowId":602,"bounds":[150.0,150.0,300.0,150.0],"texts":["Allow Editor to open Report.txt?"],
       "buttons":["Allow","Deny"],"relation":"family"},
      {"kind":"companion","foreign":true,"application":"Editor Sync","pid":"@plugin","title":"Sync",
       "windowId":603,"bounds":[1200.0,100.0,200.0,100.0],"texts":["Sync finished"],
       "buttons":["OK","[Close window]"],"relation":"family"},
      {"kind":"companion","foreign":true,"application":"Notes","pid":"@coverer","title":"Quick Note",
       "windowId":605,"bounds":[700.0,600.0,200.0,100.0],"texts":["Meeting at 3"],
       "buttons":["Done"],"relation":"covering"}])";
    text = with_pid(text, "helper", helper);
    text = with_pid(text, "plugin", test::unique_sim_pid(2));
    return json(with_pid(text, "coverer", test::unique_sim_pid(4)));
  }
};

TEST_F(Dialogs, ListsOwnedDialogsSheetsAndCompanionPrompts) {
  auto host = start_host();
  claim(host);
  const Json answer = host.request("dialogs");
  ASSERT_EQ(answer_error(answer), AnswerError{});
  // Not listed: the main window itself, the helper's off-screen window, the authentication prompt (excluded
  // owner, although the editor started it and it covers the editor), Mail (same vendor only) and the viewer
  // (covers more than 40 % of the editor's window).
  EXPECT_EQ(answer_result(answer),
            Json::object({{"dialogs", owned_dialogs()}, {"foreignDialogs", companion_prompts()}}));
  EXPECT_EQ(member(answer, {"execution"}), json(R"({"phase":"terminal"})"));
  EXPECT_TRUE(presses().empty());
}

TEST_F(Dialogs, WithoutAccessibilityNoEmptyListIsGiven) {
  Json untrusted = json(description());
  untrusted["permissions"] = json(R"({"accessibility":false})");
  test::SimDesktopFile untrusted_desktop{to_compact_json(untrusted)};
  InteractiveHost host({untrusted_desktop.environment(), "HALVIX_SIM_LOG=" + log_path});
  claim(host);
  const AnswerError refused{"ACCESSIBILITY_PERMISSION_REQUIRED",
                            "Accessibility permission is not granted to this native host"};
  EXPECT_EQ(answer_error(host.request("dialogs")), refused);
  EXPECT_EQ(answer_error(host.request("dialog_press", json(R"({"index":1,"button":"Cancel"})"))), refused);
  EXPECT_EQ(answer_error(host.request("dialog_press", json(R"({"foreignWindowId":602,"button":"Allow"})"))), refused);
  EXPECT_TRUE(presses().empty());
}

TEST_F(Dialogs, WithoutAWindowListOwnedDialogsLoseOnlyTheirWindowNumbers) {
  Json faulty = json(description());
  faulty["faults"] = json(R"({"windowList":true})");
  test::SimDesktopFile faulty_desktop{to_compact_json(faulty)};
  InteractiveHost host({faulty_desktop.environment()});
  claim(host);
  Json expected = owned_dialogs();
  for (Json& dialog : expected.as_array()) dialog["windowId"] = nullptr;
  // The companion scan needs the list, so the answer has no companion member at all.
  EXPECT_EQ(answer_result(host.request("dialogs")), Json::object({{"dialogs", expected}}));
  EXPECT_EQ(answer_error(host.request("dialog_press", json(R"({"foreignWindowId":602,"button":"Allow"})"))),
            (AnswerError{"WINDOW_ENUMERATION_FAILED", "WindowServer returned no window list"}));
}

TEST_F(Dialogs, PressClosesTheDialogAndReportsWhetherItWent) {
  struct Case {
    const char* name;
    std::string params;
    const char* pressed_node;
    int native_code;
    bool still_present;
    int remaining_owned;  // dialogs listed afterwards
    int remaining_companions;
  };
  const Case cases[] = {
      {"sheet button", R"({"index":0,"button":"Don't Save"})", "dontSave", 0, false, 3, 3},
      {"close button", R"({"index":1,"button":"[Close window]"})", "replaceClose", 0, false, 3, 3},
      {"null window number", R"({"index":1,"button":"Cancel","foreignWindowId":null})", nullptr, 0, false, 4, 3},
      {"companion prompt", R"({"button":"Allow","foreignWindowId":602,"index":3})", "allow", 0, false, 4, 2},
      // The other twin looks the same and has no window number, so the press cannot be confirmed.
      {"identical twin", R"({"index":2,"button":"Continue"})", "twinAGo", 0, true, 3, 3},
      // Longer titles are given as their first 80 characters; this button refuses to be pressed.
      {"refused press", R"({"index":1,"button":")" + kKeepBoth.substr(0, 80) + R"("})", "keepBoth", -25206, true,
       4, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(log_path.c_str());
    auto host = start_host();
  claim(host);
    const Json answer = host.request("dialog_press", json(c.params));
    if (!c.pressed_node) {
      // A present but malformed window number is refused rather than ignored in favour of the index.
      EXPECT_EQ(answer_error(answer),
                (AnswerError{"INVALID_ARGUMENT", "foreignWindowId must be a window number from 0 to 4294967295"}));
      EXPECT_TRUE(presses().empty());
      continue;
    }
    ASSERT_EQ(answer_error(answer), AnswerError{});
    const bool gone = !c.still_present;
    EXPECT_EQ(answer_result(answer),
              Json::object({{"dispatch", "attempted"},
                            {"nativeCode", c.native_code},
                            {"deliveryAccepted", c.native_code == 0 || gone},
                            {"stillPresent", c.still_present},
                            {"confirmed", gone},
                            {"effect", gone ? "confirmed" : "unverified"},
                            {"execution", Json::object({{"phase", "terminal"}})}}));
    ASSERT_EQ(presses().size(), 1u);
    EXPECT_EQ(presses()[0].as_array()[0], Json(c.pressed_node));

    const Json after = answer_result(host.request("dialogs"));
    EXPECT_EQ(member(after, {"dialogs"}).as_array().size(), static_cast<std::size_t>(c.remaining_owned));
    EXPECT_EQ(member(after, {"foreignDialogs"}).as_array().size(), static_cast<std::size_t>(c.remaining_companions));
  }
}

TEST_F(Dialogs, PresenceIsCheckedAfterThePressPause) {
  auto host = start_host();
  claim(host);
  // The first twin goes, the second moves up to its place and is pressed next.
  EXPECT_EQ(answer_error(host.request("dialog_press", json(R"({"index":2,"button":"Continue"})"))), AnswerError{});
  EXPECT_EQ(answer_error(host.request("dialog_press", json(R"({"index":2,"button":"Continue"})"))), AnswerError{});
  const auto pressed = presses();
  ASSERT_EQ(pressed.size(), 2u);
  EXPECT_EQ(pressed[0].as_array()[0], Json("twinAGo"));
  EXPECT_EQ(pressed[1].as_array()[0], Json("twinBGo"));
  EXPECT_GE(pressed[1].as_array()[2].as_double() - pressed[0].as_array()[2].as_double(), 450.0);
}

TEST_F(Dialogs, RefusedSelectorsPressNothingAndKeepSnapshots) {
  auto host = start_host();
  EXPECT_EQ(answer_error(host.request("dialogs")),
            (AnswerError{"OWNER_REQUIRED", "Claim an exclusively owned process before reading its dialogs"}));
  EXPECT_EQ(answer_error(host.request("dialog_press", json(R"({"button":"OK"})"))),
            (AnswerError{"OWNER_REQUIRED", "Claim an exclusively owned process before answering a dialog"}));
  claim(host);

  const Json target = json(R"({"pid":)" + std::to_string(editor) +
                           R"(,"process_start":"1717000000000001","window_id":501,"bounds":[100,100,1000,700]})");
  const Json observed = host.request("observe", Json::object({{"target", target}, {"mode", "elements"}}));
  ASSERT_EQ(answer_error(observed), AnswerError{});
  const Json snapshot = Json::object({{"snapshot_id", member(answer_result(observed), {"snapshot_id"})}});

  const std::string not_a_dialog = "No dialog or sheet at this index; observe again";
  const std::string not_a_prompt = "No companion prompt with this windowId; observe again";
  const std::string no_button = "The dialog has no button with this exact title";
  struct Case {
    std::string params;
    AnswerError error;
  };
  const Case cases[] = {
      {R"({"index":1,"button":"OK"})", {"DIALOG_BUTTON_NOT_FOUND", no_button}},  // the title is "OK "
      {R"({"index":1,"button":")" + kKeepBoth + R"("})", {"DIALOG_BUTTON_NOT_FOUND", no_button}},
      {R"({"index":0,"button":"[Close window]"})", {"DIALOG_BUTTON_NOT_FOUND", no_button}},  // sheets have none
      {R"({"index":4,"button":"OK"})", {"DIALOG_NOT_FOUND", not_a_dialog}},
      {R"({"index":18446744073709551616,"button":"OK"})", {"DIALOG_NOT_FOUND", not_a_dialog}},
      {R"({"foreignWindowId":601,"button":"Allow"})", {"DIALOG_NOT_FOUND", not_a_prompt}},  // excluded owner
      {R"({"foreignWindowId":604,"button":"OK"})", {"DIALOG_NOT_FOUND", not_a_prompt}},     // same vendor only
      {R"({"foreignWindowId":608,"button":"OK"})", {"DIALOG_NOT_FOUND", not_a_prompt}},     // off screen
      {R"({"foreignWindowId":502,"button":"Cancel"})", {"DIALOG_NOT_FOUND", not_a_prompt}},  // the editor's own
      {R"({"foreignWindowId":602,"button":"allow"})",
       {"DIALOG_BUTTON_NOT_FOUND", "The prompt has no button with this exact title"}},
      {R"({"index":-1,"button":"Cancel"})", {"INVALID_ARGUMENT", "index must be a non-negative integer"}},
      {R"({"index":1.0,"button":"Cancel"})", {"INVALID_ARGUMENT", "index must be a non-negative integer"}},
      {R"({"foreignWindowId":4294967898,"button":"Allow"})",  // 602 + 2^32
       {"INVALID_ARGUMENT", "foreignWindowId must be a window number from 0 to 4294967295"}},
      {R"({"foreignWindowId":18446744073709551618,"button":"Allow"})",
       {"INVALID_ARGUMENT", "foreignWindowId must be a window number from 0 to 4294967295"}},
      {R"({"foreignWindowId":"602","button":"Allow"})",
       {"INVALID_ARGUMENT", "foreignWindowId must be a window number from 0 to 4294967295"}},
      {R"({"index":1})", {"INVALID_ARGUMENT", "button is required"}},
      {R"({"index":1,"button":["Cancel"]})", {"INVALID_ARGUMENT", "button is required"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(answer_error(host.request("dialog_press", json(c.params))), c.error) << c.params;
  }
  EXPECT_TRUE(presses().empty());
  EXPECT_EQ(answer_error(host.request("validate_snapshot", snapshot)), AnswerError{});

  // A press, even one that leaves the dialog in place, discards the owner's snapshots.
  EXPECT_EQ(answer_error(host.request("dialog_press", json(R"({"index":1,"button":"Replace"})"))), AnswerError{});
  EXPECT_EQ(answer_error(host.request("validate_snapshot", snapshot)),
            (AnswerError{"STALE_SNAPSHOT", "Snapshot expired or belongs to another service"}));
}

}  // namespace
}  // namespace halvix
