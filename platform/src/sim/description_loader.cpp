#include "description_loader.hpp"

#include <algorithm>
#include <set>

#include "actions.hpp"
#include "description_node.hpp"
#include "spec_parsers.hpp"
#include "stream_description.hpp"

namespace plat::sim {
namespace {

PermissionState load_permission(const std::optional<DescriptionNode>& node) {
  PermissionState permission;
  if (!node) return permission;
  if (node->is_bool()) {
    permission.granted = node->boolean();
    return permission;
  }
  node->allow_only({"granted", "onPrompt"});
  permission.granted = node->boolean_or("granted", true);
  if (auto on_prompt = node->member("onPrompt")) permission.grant_on_prompt = on_prompt->word({"grant", "ignore"}) == "grant";
  return permission;
}

std::vector<DisplayState> load_displays(const std::optional<DescriptionNode>& node) {
  std::vector<DisplayState> displays;
  if (!node) {
    DisplayState display;
    display.id = 1;
    display.bounds = Rect{0, 0, 1440, 900};
    display.main = true;
    displays.push_back(display);
    return displays;
  }
  std::set<DisplayId> ids;
  bool have_main = false;
  for (const auto& entry : node->elements()) {
    entry.allow_only({"id", "bounds", "visibleInsets", "main", "active", "online", "background"});
    DisplayState display;
    auto id_node = entry.required("id");
    display.id = static_cast<DisplayId>(id_node.integer(1, 4294967295));
    if (!ids.insert(display.id).second) id_node.fail("display id used twice");
    display.bounds = entry.required("bounds").rect();
    if (auto insets = entry.member("visibleInsets")) display.visible_insets = parse_edge_insets(*insets);
    display.main = entry.boolean_or("main", false);
    if (display.main && have_main) entry.required("main").fail("only one display can be the main display");
    have_main = have_main || display.main;
    display.active = entry.boolean_or("active", true);
    display.online = entry.boolean_or("online", true);
    if (auto background = entry.member("background")) display.background = parse_colour(*background);
    displays.push_back(display);
  }
  if (!have_main && !displays.empty()) displays.front().main = true;
  return displays;
}

void load_processes(const std::optional<DescriptionNode>& node, std::chrono::nanoseconds wall_now, State& state) {
  if (!node) return;
  for (const auto& entry : node->elements()) {
    ProcessState process = parse_process(entry, wall_now);
    if (state.processes.count(process.pid)) entry.required("pid").fail("pid used twice");
    if (auto app = entry.member("app"); app && app->boolean_or("active", false)) {
      if (state.frontmost) app->required("active").fail("only one application can be active");
      state.frontmost = process.pid;
    }
    state.processes.emplace(process.pid, std::move(process));
  }
}

void load_ax(const std::optional<DescriptionNode>& node, State& state) {
  if (node) {
    for (const auto& [key, entry] : node->members()) {
      std::int32_t pid = 0;
      try {
        std::size_t used = 0;
        long long value = std::stoll(key, &used);
        if (used != key.size() || value < 2 || value > kMaxPid) throw std::invalid_argument(key);
        pid = static_cast<std::int32_t>(value);
      } catch (const std::exception&) {
        entry.fail("expected a pid (2 to 2147483647) as the member name");
      }
      state.ax[pid] = parse_ax_app(entry, pid);
    }
  }
  // Every application answers for its application element, even without a described tree.
  for (const auto& [pid, process] : state.processes) {
    if (!process.app || state.ax.count(pid)) continue;
    AxApp app;
    app.application.attributes["AXRole"] = AxAttribute{AxValue{std::string("AXApplication")}};
    app.application.attributes["AXTitle"] = AxAttribute{AxValue{process.app->name}};
    app.application.attributes["AXWindows"] = AxAttribute{AxValue{AxValue::Array{}}};
    state.ax[pid] = std::move(app);
  }
}

void load_windows(const std::optional<DescriptionNode>& node, State& state) {
  if (!node) return;
  std::set<std::uint32_t> ids;
  for (const auto& entry : node->elements()) {
    WindowState window = parse_window(entry);
    if (!window.raw_entry) {
      if (!ids.insert(window.id).second) entry.required("id").fail("window id used twice");
      if (!window.ax_node.empty()) {
        auto app = state.ax.find(window.pid);
        if (app == state.ax.end() || !app->second.nodes.count(window.ax_node)) {
          entry.required("ax").fail("no element \"" + window.ax_node + "\" in the accessibility tree of pid " +
                                    std::to_string(window.pid));
        }
      }
    }
    state.windows.push_back(std::move(window));
  }
}

PasteboardState load_pasteboard(const DescriptionNode& node) {
  node.allow_only({"text", "items", "changeCount", "writeFails"});
  PasteboardState pasteboard;
  auto text = node.member("text");
  auto items = node.member("items");
  if (text && items) items->fail("give either text or items, not both");
  if (text) pasteboard.items.push_back(PasteboardItem{{{kPasteboardPlainText, text->string()}}});
  if (items) {
    for (const auto& item : items->elements()) {
      PasteboardItem result;
      for (const auto& representation : item.elements()) {
        representation.allow_only({"type", "data"});
        auto data = representation.required("data");
        result.representations.push_back(
            {representation.required("type").nonempty_string(),
             data.is_null() ? std::nullopt : std::optional<std::string>(data.string())});
      }
      pasteboard.items.push_back(std::move(result));
    }
  }
  pasteboard.change_count = node.integer_or("changeCount", 0, 1LL << 53, 0);
  pasteboard.write_fails = node.boolean_or("writeFails", false);
  return pasteboard;
}

std::vector<CaptureOutcome> load_outcomes(const std::optional<DescriptionNode>& node) {
  std::vector<CaptureOutcome> outcomes;
  if (!node) return outcomes;
  for (const auto& entry : node->elements()) {
    entry.allow_only({"delayMs", "error", "empty"});
    CaptureOutcome outcome;
    if (auto delay = entry.member("delayMs")) {
      outcome.delay_ms = delay->is_null() ? std::nullopt : std::optional<std::int64_t>(delay->integer(0, 86'400'000));
    }
    if (auto error = entry.member("error")) outcome.error = error->string();
    outcome.empty = entry.boolean_or("empty", false);
    if (outcome.error && outcome.empty) entry.required("empty").fail("an outcome is either an error or empty");
    outcomes.push_back(outcome);
  }
  return outcomes;
}

void load_capture(const DescriptionNode& node, State& state) {
  node.allow_only({"content", "image", "stream", "encoder"});
  state.content_outcomes = load_outcomes(node.member("content"));
  state.image_outcomes = load_outcomes(node.member("image"));
  state.stream_outcomes = load_stream_outcomes(node.member("stream"));
  if (auto encoder = node.member("encoder")) {
    encoder->allow_only({"pngUnavailable", "pngFinalizeFails", "jpegUnavailable", "jpegEncodeFails",
                         "imageAllocationFails"});
    auto& faults = state.encoder_faults;
    faults.png_unavailable = encoder->boolean_or("pngUnavailable", false);
    faults.png_finalize_fails = encoder->boolean_or("pngFinalizeFails", false);
    faults.jpeg_unavailable = encoder->boolean_or("jpegUnavailable", false);
    faults.jpeg_encode_fails = encoder->boolean_or("jpegEncodeFails", false);
    faults.image_allocation_fails = encoder->boolean_or("imageAllocationFails", false);
  }
}

void load_faults(const DescriptionNode& node, State& state) {
  node.allow_only({"windowList", "eventCreation", "openUrl", "revealFile", "openApplication"});
  state.open_application_fails = node.boolean_or("openApplication", false);
  state.window_list_fails = node.boolean_or("windowList", false);
  state.open_url_fails = node.boolean_or("openUrl", false);
  state.reveal_file_fails = node.boolean_or("revealFile", false);
  if (auto creation = node.member("eventCreation")) {
    creation->allow_only({"keyboard", "mouse", "scroll"});
    for (const auto& [kind, ordinals] : creation->members()) {
      for (const auto& ordinal : ordinals.elements()) state.failing_event_creations[kind].insert(ordinal.integer(1, 1LL << 40));
    }
  }
}

}  // namespace

State load_description(std::string_view text, std::chrono::nanoseconds wall_now) {
  auto json = parse_description_text(text);
  DescriptionNode root(json, "");
  root.allow_only({"clock", "permissions", "displays", "processes", "ax", "windows", "pasteboard", "capture",
                   "faults", "rules", "schedule", "notifier", "missingClasses", "installedApplications"});
  State state;
  if (auto clock = root.member("clock")) {
    clock->allow_only({"scale"});
    if (auto scale = clock->member("scale")) state.clock_scale = scale->number(0.01, 1000);
  }
  if (auto permissions = root.member("permissions")) {
    permissions->allow_only({"accessibility", "screenCapture"});
    state.accessibility = load_permission(permissions->member("accessibility"));
    state.screen_capture = load_permission(permissions->member("screenCapture"));
  }
  state.displays = load_displays(root.member("displays"));
  load_processes(root.member("processes"), wall_now, state);
  load_ax(root.member("ax"), state);
  load_windows(root.member("windows"), state);
  if (auto pasteboard = root.member("pasteboard")) state.pasteboard = load_pasteboard(*pasteboard);
  if (auto capture = root.member("capture")) load_capture(*capture, state);
  if (auto faults = root.member("faults")) load_faults(*faults, state);
  if (auto rules = root.member("rules")) {
    for (const auto& rule : rules->elements()) {
      state.rules.push_back(parse_rule(rule));
      state.file_rules_pending |= state.rules.back().trigger.kind == Trigger::Kind::file;
    }
  }
  if (auto schedule = root.member("schedule")) {
    for (const auto& entry : schedule->elements()) {
      entry.allow_only({"atMs", "do"});
      state.schedule.push_back(
          TimedChange{entry.required("atMs").number(0, 1e12), parse_actions(entry.required("do"))});
    }
    std::stable_sort(state.schedule.begin(), state.schedule.end(),
                     [](const TimedChange& a, const TimedChange& b) { return a.at_ms < b.at_ms; });
  }
  if (auto notifier = root.member("notifier")) {
    notifier->allow_only({"program"});
    state.notifier_program = notifier->required("program").nonempty_string();
  }
  if (auto installed = root.member("installedApplications")) {
    for (const auto& [identifier, path] : installed->members()) state.installed_applications[identifier] = path.nonempty_string();
  }
  if (auto missing = root.member("missingClasses")) {
    for (const auto& name : missing->elements()) state.missing_classes.insert(name.nonempty_string());
  }
  return state;
}

}  // namespace plat::sim
