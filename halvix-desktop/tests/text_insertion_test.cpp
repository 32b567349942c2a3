// typeText through the real host: each route puts the text into the simulated field, password fields are
// refused on every route, the user's clipboard comes back after a paste (or is left to whoever wrote it
// meanwhile), and borrowed focus goes back to the application that had it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "protocol/json_reader.hpp"
#include "protocol/json_writer.hpp"
#include "support/observed_app.hpp"

namespace halvix {
namespace {

using test::answer_error;
using test::answer_result;
using test::AnswerError;
using test::AppDescription;
using test::ObservedApp;
using test::member;

Json parse(const std::string& text) { return *parse_json(text); }

// "Editor" (owned) with a window holding a field that takes inserted text ("field"), one that takes only keys
// ("plain"), password fields by role ("secret") and by subrole ("masked"), one whose role cannot be read
// ("opaque") and one without a role ("roleless"); both text fields hold "hello world" with "world" selected. "Mail" is another application, in
// front unless the editor is. The clipboard holds "user clipboard".
struct Editor {
  bool in_front = false;
  bool background_keys = false;
  std::string focus = "field";  // empty: nothing focused
  std::optional<Json> focus_read;  // when set, what reading the application's focused element gives instead
  Json activation = Json::object();
  Json rules = Json::array();

  Editor& front() { return in_front = true, *this; }
  Editor& taking_background_keys() { return background_keys = true, *this; }
  Editor& focused(std::string node) { return focus = std::move(node), *this; }
  Editor& focus_reads(Json value) { return focus_read = std::move(value), *this; }
  Editor& activating(Json behaviour) { return activation = std::move(behaviour), *this; }
  Editor& with_rules(Json list) { return rules = std::move(list), *this; }

  AppDescription describe(std::int32_t pid, std::int32_t mail) const {
    AppDescription app;
    app.pid = pid;
    app.app = Json::object({{"name", "Editor"},
                            {"active", in_front},
                            {"acceptsBackgroundKeys", background_keys},
                            {"activation", activation}});
    if (!focus.empty()) app.application = Json::object({{"focused", focus}});
    if (focus_read) app.application = Json::object({{"AXFocusedUIElement", *focus_read}});
    app.nodes = parse(R"({
      "window": {"AXRole": "AXWindow", "AXTitle": "Draft", "AXDocument": null, "AXModal": false,
                 "AXMinimized": false, "children": ["field", "plain", "secret", "masked", "opaque", "roleless"]},
      "field": {"AXRole": "AXTextField", "AXIdentifier": "field", "AXValue": "hello world", "selection": [6, 5],
                "settable": ["AXValue", "AXSelectedText"], "frame": [120, 140, 300, 24]},
      "plain": {"AXRole": "AXTextField", "AXIdentifier": "plain", "AXValue": "hello world", "selection": [6, 5],
                "settable": ["AXValue"], "frame": [120, 180, 300, 24]},
      "secret": {"AXRole": "AXSecureTextField", "AXIdentifier": "secret", "AXValue": "",
                 "settable": ["AXValue", "AXSelectedText"], "frame": [120, 220, 300, 24]},
      "masked": {"AXRole": "AXTextField", "AXSubrole": "AXSecureTextField", "AXIdentifier": "masked",
                 "AXValue": "", "settable": ["AXValue", "AXSelectedText"], "frame": [120, 260, 300, 24]},
      "opaque": {"AXRole": {"error": -25204}, "AXIdentifier": "opaque", "AXValue": "",
                 "settable": ["AXValue", "AXSelectedText"], "frame": [120, 300, 300, 24]},
      "roleless": {"AXIdentifier": "roleless", "AXValue": "", "settable": ["AXValue"],
                   "frame": [120, 340, 300, 24]}})");
    app.extra = Json::object(
        {{"processes", Json::array({Json::object({{"pid", mail},
                                                  {"start", "1717000000000002"},
                                                  {"executable", "/Applications/Mail.app/Contents/MacOS/Mail"},
                                                  {"app", Json::object({{"name", "Mail"}, {"active", !in_front}})}})})},
         {"pasteboard", Json::object({{"text", "user clipboard"}, {"changeCount", 5}})},
         {"rules", rules}});
    return app;
  }
};

constexpr double kClockScale = 10;

std::int32_t editor_pid() { return test::unique_sim_pid(0); }
std::int32_t mail_pid() { return test::unique_sim_pid(1); }

Json type_text(std::string text, Json flags = Json::object()) {
  flags["action"] = "typeText";
  flags["text"] = std::move(text);
  return flags;
}

Json value_of(ObservedApp& app, const std::string& identifier) {
  const Json observation = app.observe();
  for (const Json& element : test::observed_elements(observation)) {
    if (member(element, {"identifier"}) == Json(identifier)) return member(element, {"value"});
  }
  return nullptr;
}

// The keyboard events the editor received, one text each: "0 down Grüße", "9 up 1048576"; each checked to
// have gone to the editor's pid alone.
std::vector<std::string> posted_keys(const ObservedApp& app) {
  std::vector<std::string> keys;
  for (const Json& input : app.log("input")) {
    EXPECT_EQ(member(input, {"target"}), Json("pid"));
    EXPECT_EQ(member(input, {"pid"}), Json(app.description().pid));
    std::string key =
        std::to_string(member(input, {"keycode"}).as_unsigned()) + (member(input, {"down"}).as_bool() ? " down" : " up");
    if (member(input, {"flags"}) != Json(0)) key += " " + std::to_string(member(input, {"flags"}).as_unsigned());
    if (const Json* text = input.find("text")) key += " " + text->as_string();
    keys.push_back(key);
  }
  return keys;
}

TEST(TextInsertion, EachRoutePutsTheTextIntoTheField) {
  const Json paste = Json::object({{"clipboard", true}});
  struct Case {
    std::string name;
    Editor editor;
    Json flags;
    std::string via;
    std::string field;  // the element that receives the text
    std::vector<std::string> keys;
  };
  const std::vector<Case> cases = {
      {"in front: one key pair carries the text",
       Editor().front(),
       Json::object(),
       "keystrokes",
       "field",
       {"0 down Grüße 🙂", "0 up Grüße 🙂"}},
      {"background: the selection is replaced through accessibility",
       Editor(),
       Json::object(),
       "axSelectedText",
       "field",
       {}},
      {"background, no inserted text: pasted",
       Editor().taking_background_keys().focused("plain"),
       paste,
       "clipboardPaste",
       "plain",
       {"9 down 1048576", "9 up 1048576"}},
      {"both flags: the clipboard wins",
       Editor().taking_background_keys().focused("plain"),
       Json::object({{"clipboard", true}, {"borrowFocus", true}}),
       "clipboardPaste",
       "plain",
       {"9 down 1048576", "9 up 1048576"}},
      {"borrowed front",
       Editor().focused("plain"),
       Json::object({{"borrowFocus", true}}),
       "borrowedFocus",
       "plain",
       {"0 down Grüße 🙂", "0 up Grüße 🙂"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ObservedApp app(c.editor.describe(editor_pid(), mail_pid()), kClockScale);
    const Json result = answer_result(app.act_fresh("e0", type_text("Grüße 🙂", c.flags)));
    ASSERT_TRUE(result.is_object());
    EXPECT_EQ(member(result, {"via"}), Json(c.via));
    EXPECT_EQ(member(result, {"nativeCode"}), Json(0));
    EXPECT_EQ(member(result, {"deliveryAccepted"}), Json(true));
    EXPECT_EQ(member(result, {"effect"}), Json("unverified"));
    EXPECT_EQ(value_of(app, c.field), Json("hello Grüße 🙂"));
    EXPECT_EQ(posted_keys(app), c.keys);
  }
}

TEST(TextInsertion, WithoutABackgroundRouteNothingIsSent) {
  struct Case {
    std::string name;
    Editor editor;
    Json params;
    AnswerError error;
  };
  const auto no_route = [](const std::string& missing) {
    return AnswerError{"APP_NOT_FRONTMOST",
                       "Text input needs the owned App to be frontmost. Nothing was sent. Background insertion was "
                       "unavailable (" +
                           missing +
                           "). Options: setValue on a settable field; clipboard=true to paste through the clipboard "
                           "(restored afterwards); borrowFocus=true to take the front for a moment and hand it back; "
                           "or activate (keeps the front)"};
  };
  const std::vector<Case> cases = {
      {"no focused element", Editor().focused(""), type_text("x"), no_route("NO_FOCUSED_ELEMENT")},
      {"flags that are not the value true", Editor().focused("plain"),
       type_text("x", Json::object({{"clipboard", "true"}, {"borrowFocus", 1}})), no_route("INSERT_UNSUPPORTED")},
      {"no text",
       Editor().front(),
       Json::object({{"action", "typeText"}}),
       {"INVALID_ARGUMENT", "typeText requires text"}},
      {"text that is no string",
       Editor().front(),
       Json::object({{"action", "typeText"}, {"text", 5}}),
       {"INVALID_ARGUMENT", "typeText requires text"}},
      {"empty text", Editor().front(), type_text(""), {"INVALID_ARGUMENT", "typeText requires non-empty text"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ObservedApp app(c.editor.describe(editor_pid(), mail_pid()), kClockScale);
    EXPECT_EQ(answer_error(app.act_fresh("e0", c.params)), c.error);
    EXPECT_TRUE(app.log("input").empty());
    EXPECT_TRUE(app.log("pasteboard").empty());
    EXPECT_TRUE(app.log("activate").empty());
  }
}

TEST(TextInsertion, PasswordFieldsAreRefusedOnEveryRoute) {
  // A field whose role cannot be read ("opaque") might be a password field: it is refused alike, with the same
  // message, so that a caller matching the message sees every refusal.
  const AnswerError refused{"SECURE_FIELD_REFUSED", "Password fields are never written by the AI; ask the user"};
  struct Case {
    std::string name;
    Editor editor;
    Json flags;
    AnswerError error;
  };
  std::vector<Case> cases;
  for (const std::string focus : {"secret", "masked", "opaque"}) {
    cases.push_back({focus + " in front", Editor().front().focused(focus), Json::object(), refused});
    cases.push_back({focus + " in the background", Editor().focused(focus), Json::object(), refused});
    cases.push_back({focus + " with the clipboard", Editor().taking_background_keys().focused(focus),
                     Json::object({{"clipboard", true}}), refused});
    cases.push_back(
        {focus + " with borrowed focus", Editor().focused(focus), Json::object({{"borrowFocus", true}}), refused});
  }
  cases.push_back({"unreadable role with every flag", Editor().taking_background_keys().focused("opaque"),
                   Json::object({{"clipboard", true}, {"borrowFocus", true}}), refused});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ObservedApp app(c.editor.describe(editor_pid(), mail_pid()), kClockScale);
    EXPECT_EQ(answer_error(app.act_fresh("e0", type_text("hunter2", c.flags))), c.error);
    EXPECT_TRUE(app.log("input").empty());
    EXPECT_TRUE(app.log("pasteboard").empty());
    EXPECT_TRUE(app.log("activate").empty());
    EXPECT_TRUE(app.log("axSet").empty());
  }
}

// Keystrokes go wherever the focus is: a focus that cannot be read as an element with a role is refused like
// a read error, on every route that posts keys and for a text-producing key.
TEST(TextInsertion, KeystrokesNeedAFocusReadAsAnElementWithARole) {
  const AnswerError refused{"SECURE_FIELD_REFUSED", "Password fields are never written by the AI; ask the user"};
  const Json key_a = Json::object({{"action", "key"}, {"key", "a"}});
  struct Focus {
    std::string name;
    Editor editor;
  };
  const std::vector<Focus> focuses = {
      {"the application does not answer", Editor().focus_reads(parse(R"({"error": -25204})"))},
      {"attribute unsupported", Editor().focus_reads(parse(R"({"error": -25205})"))},
      {"no value", Editor().focus_reads(parse(R"({"error": -25212})"))},
      {"null", Editor().focus_reads(nullptr)},
      {"a string, not an element", Editor().focus_reads("field")},
      {"an element without a role", Editor().focused("roleless")},
  };
  struct Route {
    std::string name;
    bool front;
    Json params;
  };
  const std::vector<Route> routes = {
      {"typeText in front", true, type_text("hunter2")},
      {"typeText through the clipboard", false, type_text("hunter2", Json::object({{"clipboard", true}}))},
      {"typeText with borrowed focus", false, type_text("hunter2", Json::object({{"borrowFocus", true}}))},
      {"key in front", true, key_a},
  };
  for (const Focus& focus : focuses) {
    for (const Route& route : routes) {
      SCOPED_TRACE(focus.name + ", " + route.name);
      Editor editor = focus.editor;
      editor.in_front = route.front;
      editor.background_keys = true;
      ObservedApp app(editor.describe(editor_pid(), mail_pid()), kClockScale);
      EXPECT_EQ(answer_error(app.act_fresh("e0", route.params)), refused);
      EXPECT_TRUE(app.log("input").empty());
      EXPECT_TRUE(app.log("pasteboard").empty());
    }
  }
}

// After the paste the test itself presses Command-V: what arrives is what the clipboard holds by then.
TEST(TextInsertion, ThePasteboardIsRestoredUnlessAnotherWriterChangedIt) {
  struct Case {
    std::string name;
    Json rules;
    std::string clipboard_afterwards;
  };
  const std::vector<Case> cases = {
      {"restored", Json::array(), "user clipboard"},
      {"another application wrote meanwhile",
       parse(R"([{"on": {"key": {"keycode": 9}}, "do": [{"writePasteboard": "written by Mail"}], "once": true}])"),
       "written by Mail"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Editor editor = Editor().taking_background_keys().focused("plain").with_rules(c.rules);
    ObservedApp app(editor.describe(editor_pid(), mail_pid()), kClockScale);
    const Json paste = app.act_fresh("e0", type_text("pasted", Json::object({{"clipboard", true}})));
    ASSERT_EQ(member(answer_result(paste), {"via"}), Json("clipboardPaste")) << to_compact_json(paste);
    EXPECT_EQ(value_of(app, "plain"), Json("hello pasted"));

    const Json command_v = Json::object({{"action", "key"}, {"key", "v"}, {"modifiers", Json::array({"cmd"})}});
    ASSERT_TRUE(answer_result(app.act_fresh("e0", command_v)).is_object());
    EXPECT_EQ(value_of(app, "plain"), Json("hello pasted" + c.clipboard_afterwards));
  }
}

// The front goes back to the application that had it whether or not the text went out, unless that
// application quit meanwhile.
TEST(TextInsertion, BorrowedFocusIsHandedBack) {
  struct Case {
    std::string name;
    Editor editor;
    std::string error;  // empty: typed
    bool handed_back;
  };
  const std::vector<Case> cases = {
      {"typed", Editor().focused("plain"), "", true},
      {"the editor does not come to the front",
       Editor().focused("plain").activating(Json::object({{"takesEffect", false}})),
       "The owned App did not become frontmost; nothing was sent", true},
      {"the application in front quit meanwhile",
       Editor().focused("plain").with_rules(
           Json::array({Json::object({{"on", Json::object({{"activate", editor_pid()}})},
                                      {"do", Json::array({Json::object({{"quit", mail_pid()}})})}})})),
       "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ObservedApp app(c.editor.describe(editor_pid(), mail_pid()), kClockScale);
    const Json answer = app.act_fresh("e0", type_text("borrowed", Json::object({{"borrowFocus", true}})));
    if (c.error.empty()) {
      EXPECT_EQ(member(answer_result(answer), {"via"}), Json("borrowedFocus")) << to_compact_json(answer);
      EXPECT_EQ(value_of(app, "plain"), Json("hello borrowed"));
    } else {
      EXPECT_EQ(answer_error(answer), (AnswerError{"APP_NOT_FRONTMOST", c.error}));
      EXPECT_TRUE(app.log("input").empty());
    }
    // "pid options" of every activation request, in order.
    std::vector<std::string> activations;
    for (const Json& entry : app.log("activate")) {
      activations.push_back(to_compact_json(member(entry, {"pid"})) + " " + to_compact_json(member(entry, {"options"})));
    }
    std::vector<std::string> expected = {std::to_string(editor_pid()) + " 3"};
    if (c.handed_back) expected.push_back(std::to_string(mail_pid()) + " 2");
    EXPECT_EQ(activations, expected);
  }
}

}  // namespace
}  // namespace halvix
