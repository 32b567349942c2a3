#include "road.hpp"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>

namespace demo {
namespace {

constexpr const char* kSampleStart = "1717000000000001";
constexpr const char* kSampleExecutable = "/Applications/Scratchpad.app/Contents/MacOS/Scratchpad";
constexpr const char* kNoteText = "Hello from Halvix";

std::string as_text(const json& value) { return value.is_string() ? json(value).dump() : value.dump(); }

std::string rounded(const json& number) {
  return number.is_number() ? std::to_string(static_cast<long long>(std::lround(number.get<double>()))) : "?";
}

// "880x600 at (240, 140)" for [x, y, width, height].
std::string placed(const json& bounds) {
  if (!bounds.is_array() || bounds.size() != 4) return "?";
  return rounded(bounds[2]) + "x" + rounded(bounds[3]) + " at (" + rounded(bounds[0]) + ", " + rounded(bounds[1]) + ")";
}

bool is_true(const json& object, const char* name) { return object.is_object() && object.value(name, false) == true; }

Outcome delivered(const json& result) {
  if (!is_true(result, "deliveryAccepted")) return {"not delivered", false};
  return {is_true(result, "confirmed") ? "confirmed" : "delivered (its effect shows in the next observe)"};
}

std::string granted(const json& permissions, const char* name) {
  const json* entry = permissions.is_object() && permissions.contains(name) ? &permissions[name] : nullptr;
  return std::string(name) + (entry && entry->value("granted", false) ? " granted" : " missing");
}

Outcome permissions_outcome(const json& result) {
  const json permissions = result.value("permissions", json::object());
  const bool both = permissions.value("/accessibility/granted"_json_pointer, false) &&
                    permissions.value("/screenCapture/granted"_json_pointer, false);
  return {granted(permissions, "accessibility") + ", " + granted(permissions, "screenCapture"), both};
}

}  // namespace

Road::Road(HostProcess& host, Output output, std::int32_t sample_pid, StepHook after_step)
    : host_(host), output_(output), sample_pid_(sample_pid), after_step_(std::move(after_step)) {}

std::optional<json> Road::send(const std::string& id, const std::string& method, const json& params,
                               const std::string& shown, std::string& line) {
  ++steps_;
  const std::string request = json{{"id", id}, {"method", method}, {"params", params}}.dump();
  auto answer = host_.exchange(request);
  line = answer.value_or("");
  if (output_.json_lines) std::cout << "\n> " << request << "\n< " << (answer ? *answer : "(no answer)") << "\n";
  if (!answer) {
    report(shown, {"no answer from the host", false});
    return std::nullopt;
  }
  json parsed = json::parse(*answer, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    report(shown, {"answer is not a JSON object", false});
    return std::nullopt;
  }
  return parsed;
}

void Road::report(const std::string& shown, const Outcome& outcome) {
  all_expected_ = all_expected_ && outcome.as_expected;
  if (!output_.json_lines) {
    std::cout << "  " << shown << " -> " << outcome.text << (outcome.as_expected ? "" : "   [NOT AS EXPECTED]") << "\n";
  } else if (!outcome.as_expected) {
    std::cout << "! not as expected: " << shown << " -> " << outcome.text << "\n";
  }
  std::cout.flush();
}

std::optional<json> Road::step(const std::string& method, const json& params, const std::string& shown,
                               const Summary& summary) {
  std::string line;
  auto answer = send("road-" + std::to_string(steps_ + 1), method, params, shown, line);
  std::optional<json> result;
  if (answer) {
    if (answer->contains("error")) {
      report(shown, {"refused: " + answer->value("/error/code"_json_pointer, std::string("?")), false});
    } else {
      result = answer->value("result", json::object());
      report(shown, summary(*result));
    }
  }
  if (after_step_) after_step_(method);
  return result;
}

void Road::refused_step(const std::string& method, const json& params, const std::string& shown,
                        const std::string& code, const std::string& why) {
  std::string line;
  auto answer = send("road-" + std::to_string(steps_ + 1), method, params, shown, line);
  if (answer) {
    const std::string got = answer->value("/error/code"_json_pointer, std::string());
    if (got == code) {
      report(shown, {"refused: " + code + " (expected: " + why + ")"});
    } else {
      report(shown,
             {got.empty() ? "answered, but the road expected " + code : "refused: " + got + ", not " + code, false});
    }
  }
  if (after_step_) after_step_(method);
}

std::string Road::element_id(const std::string& identifier) const {
  for (const auto& element : elements_) {
    if (element.value("identifier", json()) == identifier) return element.value("id", std::string());
  }
  return "";
}

// The window's title and the values of the elements the road reads.
Outcome Road::observed(const json& result) {
  snapshot_ = result.value("snapshot_id", std::string());
  elements_ = result.value("elements", json::array());
  std::string text = std::to_string(elements_.size()) + " elements";
  for (const auto& element : elements_) {
    if (element.value("role", std::string()) == "AXWindow")
      text += ", title " + as_text(element.value("title", json()));
    const json identifier = element.value("identifier", json());
    if (identifier == "note" || identifier == "status") {
      text += ", " + identifier.get<std::string>() + " " + as_text(element.value("value", json()));
    }
  }
  return {text, !snapshot_.empty() && !elements_.empty()};
}

bool Road::play() {
  const json none = json::object();
  if (!output_.json_lines) std::cout << "The host's first exchange:\n";
  step("capabilities", none, "capabilities", [](const json& r) {
    std::string actions;
    for (const auto& action : r.value("backgroundActions", json::array())) actions += " " + action.get<std::string>();
    return Outcome{"background actions:" + actions, !actions.empty()};
  });
  step("permission_status", none, "permission_status", permissions_outcome);
  const json wanted = {{"permissions", {"accessibility", "screenCapture"}}};
  // The same id twice: the second answer is the first one replayed, and `operation` looks it up.
  std::string first, again;
  auto ask = [&](std::string& line, const std::string& shown) {
    auto answer = send("demo-permissions", "request_permissions", wanted, shown, line);
    if (answer)
      report(shown, answer->contains("error") ? Outcome{"refused", false}
                                              : permissions_outcome(answer->value("result", none)));
    if (after_step_) after_step_("request_permissions");
    return answer;
  };
  auto asked = ask(first, "request_permissions accessibility screenCapture (id demo-permissions)");
  auto replayed = ask(again, "request_permissions, the same id again");
  if (asked && replayed) {
    const bool same = asked->value("result", json()) == replayed->value("result", json());
    report("  the second answer", {same ? "the first one, replayed" : "differs from the first", same});
  }
  step("operation", json{{"operation_id", "demo-permissions"}}, "operation demo-permissions", [&](const json& r) {
    const bool same = asked && r.value("result", json()) == asked->value("result", json());
    return Outcome{same ? "the stored answer of request_permissions" : "not the stored answer", same};
  });
  refused_step("targets", none, "targets", "OWNER_REQUIRED", "nothing is claimed yet");

  if (!output_.json_lines) std::cout << "\nThe agent road on the sample application (Scratchpad):\n";
  const json identity = {{"pid", sample_pid_}, {"process_start", kSampleStart}};
  json claim = identity;
  claim["executable"] = kSampleExecutable;
  step("claim", claim, "claim pid " + std::to_string(sample_pid_) + " (Scratchpad)", [](const json& r) {
    return Outcome{"owned by this host", r.contains("owner")};
  });
  step("targets", none, "targets", [&](const json& r) {
    const json targets = r.value("targets", json::array());
    if (targets.empty()) return Outcome{"no window", false};
    target_ = targets[0].value("target", json());
    return Outcome{"window " + target_.value("window_id", json()).dump() + " " +
                       as_text(targets[0].value("title", json())) + ", " + placed(target_.value("bounds", json())),
                   true};
  });
  const std::string window = "observe window " + target_.value("window_id", json()).dump();
  auto observe = [&] {
    step("observe", json{{"target", target_}}, window, [&](const json& r) { return observed(r); });
  };
  observe();

  const std::string used = snapshot_;
  const std::string note = element_id("note");
  step("act", json{{"snapshot_id", used}, {"element_id", note}, {"action", "setValue"}, {"value", kNoteText}},
       "act setValue " + note + " (note) " + as_text(kNoteText), [](const json& r) {
         const bool confirmed = is_true(r, "confirmed");
         return Outcome{confirmed ? "confirmed (read back)" : "not confirmed", confirmed};
       });
  refused_step("validate_snapshot", json{{"snapshot_id", used}}, "validate_snapshot of that observation",
               "STALE_SNAPSHOT", "an act uses its snapshot up");
  observe();
  const std::string save = element_id("save");
  step("act", json{{"snapshot_id", snapshot_}, {"element_id", save}, {"action", "press"}},
       "act press " + save + " (Save)", delivered);
  observe();
  const std::string keys_snapshot = snapshot_;
  const std::string keys_note = element_id("note");
  refused_step("act",
               json{{"snapshot_id", keys_snapshot},
                    {"element_id", keys_note},
                    {"action", "key"},
                    {"key", "q"},
                    {"modifiers", {"cmd"}}},
               "act key cmd+q", "ACTION_UNSUPPORTED", "quit shortcuts are never sent");
  step("act",
       json{{"snapshot_id", keys_snapshot},
            {"element_id", keys_note},
            {"action", "key"},
            {"key", "a"},
            {"modifiers", {"shift"}}},
       "act key shift+a", delivered);
  observe();
  const std::string clear = element_id("clear");
  step("act", json{{"snapshot_id", snapshot_}, {"element_id", clear}, {"action", "press"}},
       "act press " + clear + " (Clear)", delivered);
  step("dialogs", none, "dialogs", [](const json& r) {
    const json dialogs = r.value("dialogs", json::array());
    if (dialogs.size() != 1) return Outcome{std::to_string(dialogs.size()) + " dialogs", false};
    std::string text = "dialog " + as_text(dialogs[0].value("title", json())) + ":";
    for (const auto& line : dialogs[0].value("texts", json::array())) text += " " + as_text(line);
    for (const auto& button : dialogs[0].value("buttons", json::array()))
      text += " [" + button.get<std::string>() + "]";
    return Outcome{text, true};
  });
  step("dialog_press", json{{"index", 0}, {"button", "Clear"}}, "dialog_press 0 \"Clear\"", [](const json& r) {
    const bool gone = is_true(r, "confirmed");
    return Outcome{gone ? "confirmed (the dialog is gone)" : "the dialog is still there", gone};
  });
  step("dialogs", none, "dialogs", [](const json& r) {
    const bool none_left = r.value("dialogs", json::array()).empty();
    return Outcome{none_left ? "none" : "a dialog is still listed", none_left};
  });
  observe();
  step("focus_guard", json{{"durationMs", 3000}}, "focus_guard 3000 ms", [](const json& r) {
    return Outcome{is_true(r, "guarding") ? "guarding the application in front" : "not guarding",
                   is_true(r, "guarding")};
  });
  const std::string message = "The note is cleared; please have a look";
  step("attention", json{{"message", message}, {"placement", "center"}}, "attention center " + as_text(message),
       [](const json& r) {
         const bool all = is_true(r, "placed") && is_true(r, "raised") && is_true(r, "notified");
         std::string text = all ? "window placed and raised, AI cursor glided, notification posted" : "incomplete";
         return Outcome{text + "; window now " + placed(r.value("/window/bounds"_json_pointer, json())), all};
       });
  step("terminate", identity, "terminate pid " + std::to_string(sample_pid_), [](const json& r) {
    return Outcome{is_true(r, "closed") ? "the application quit" : "still running", is_true(r, "closed")};
  });
  return all_expected_;
}

}  // namespace demo
