#include "description_loader.hpp"

#include <algorithm>
#include <set>

#include "actions.hpp"
#include "description_node.hpp"

namespace plat::sim {
namespace {

constexpr std::int64_t kMaxPid = 2147483647;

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

Colour load_colour(const DescriptionNode& node) {
  auto text = node.string();
  auto hex = [&](std::size_t at) {
    auto digit = [&](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      node.fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\", found \"" + text + "\"");
    };
    return static_cast<std::uint8_t>(digit(text[at]) * 16 + digit(text[at + 1]));
  };
  if (text.size() != 7 && text.size() != 9) node.fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\", found \"" + text + "\"");
  if (text[0] != '#') node.fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\", found \"" + text + "\"");
  return Colour{hex(1), hex(3), hex(5), text.size() == 9 ? hex(7) : std::uint8_t{255}};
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
    entry.allow_only({"id", "bounds", "main", "active", "online", "background"});
    DisplayState display;
    auto id_node = entry.required("id");
    display.id = static_cast<DisplayId>(id_node.integer(1, 4294967295));
    if (!ids.insert(display.id).second) id_node.fail("display id used twice");
    display.bounds = entry.required("bounds").rect();
    display.main = entry.boolean_or("main", false);
    if (display.main && have_main) entry.required("main").fail("only one display can be the main display");
    have_main = have_main || display.main;
    display.active = entry.boolean_or("active", true);
    display.online = entry.boolean_or("online", true);
    if (auto background = entry.member("background")) display.background = load_colour(*background);
    displays.push_back(display);
  }
  if (!have_main && !displays.empty()) displays.front().main = true;
  return displays;
}

ProcessStart parse_start_token(const DescriptionNode& node) {
  auto text = node.string();
  bool digits = text.size() >= 7 && text.size() <= 18;
  for (char c : text) digits = digits && c >= '0' && c <= '9';
  if (!digits) node.fail("expected a start token: seconds followed by six microsecond digits, found \"" + text + "\"");
  ProcessStart start;
  start.seconds = std::stoll(text.substr(0, text.size() - 6));
  start.microseconds = std::stoll(text.substr(text.size() - 6));
  return start;
}

ProcessStart start_before(std::chrono::nanoseconds wall_now, std::int64_t ms_ago) {
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(wall_now).count() - ms_ago * 1000;
  return ProcessStart{micros / 1'000'000, micros % 1'000'000};
}

AppState load_app(const DescriptionNode& node) {
  node.allow_only({"name", "bundleId", "active", "hidden", "unhideResult", "activation", "termination",
                   "acceptsBackgroundKeys", "eventLatencyMs"});
  AppState app;
  app.name = node.required("name").string();
  app.bundle_id = node.string_or("bundleId", "");
  app.hidden = node.boolean_or("hidden", false);
  app.unhide_result = node.boolean_or("unhideResult", true);
  if (auto activation = node.member("activation")) {
    activation->allow_only({"accept", "takesEffect", "delayMs"});
    app.activation.accept = activation->boolean_or("accept", true);
    app.activation.takes_effect = activation->boolean_or("takesEffect", true);
    app.activation.delay_ms = activation->integer_or("delayMs", 0, 86'400'000, 0);
  }
  if (auto termination = node.member("termination")) {
    termination->allow_only({"accept", "quitAfterMs", "outcome"});
    app.termination.accept = termination->boolean_or("accept", true);
    if (auto after = termination->member("quitAfterMs")) {
      app.termination.quit_after_ms =
          after->is_null() ? std::nullopt : std::optional<std::int64_t>(after->integer(0, 86'400'000));
    }
    if (auto outcome = termination->member("outcome")) app.termination.outcome = parse_quit_outcome(*outcome);
  }
  app.accepts_background_keys = node.boolean_or("acceptsBackgroundKeys", false);
  app.event_latency_ms = node.integer_or("eventLatencyMs", 0, 60'000, 0);
  return app;
}

void load_processes(const std::optional<DescriptionNode>& node, std::chrono::nanoseconds wall_now, State& state) {
  if (!node) return;
  for (const auto& entry : node->elements()) {
    entry.allow_only({"pid", "start", "startedMsAgo", "executable", "ppid", "state", "startReadable",
                      "executableReadable", "app"});
    ProcessState process;
    auto pid_node = entry.required("pid");
    process.pid = static_cast<std::int32_t>(pid_node.integer(2, kMaxPid));
    if (state.processes.count(process.pid)) pid_node.fail("pid used twice");
    auto start = entry.member("start");
    auto ago = entry.member("startedMsAgo");
    if (start && ago) ago->fail("give either start or startedMsAgo, not both");
    process.start = start ? parse_start_token(*start)
                          : start_before(wall_now, ago ? ago->integer(0, 100LL * 365 * 86'400'000) : 600'000);
    process.executable = entry.required("executable").nonempty_string();
    if (auto ppid = entry.member("ppid")) process.ppid = static_cast<std::int32_t>(ppid->integer(0, kMaxPid));
    if (auto life = entry.member("state")) {
      auto word = life->word({"alive", "zombie", "gone"});
      process.life = word == "alive" ? Life::alive : word == "zombie" ? Life::zombie : Life::gone;
    }
    process.start_readable = entry.boolean_or("startReadable", true);
    process.executable_readable = entry.boolean_or("executableReadable", true);
    if (auto app = entry.member("app")) {
      process.app = load_app(*app);
      if (app->boolean_or("active", false)) {
        if (state.frontmost) app->required("active").fail("only one application can be active");
        state.frontmost = process.pid;
      }
    }
    state.processes.emplace(process.pid, std::move(process));
  }
}

}  // namespace

State load_description(std::string_view text, std::chrono::nanoseconds wall_now) {
  auto json = parse_description_text(text);
  DescriptionNode root(json, "");
  root.allow_only({"clock", "permissions", "displays", "processes", "notifier", "missingClasses", "schedule"});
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
  if (auto notifier = root.member("notifier")) {
    notifier->allow_only({"program"});
    state.notifier_program = notifier->required("program").nonempty_string();
  }
  if (auto missing = root.member("missingClasses")) {
    for (const auto& name : missing->elements()) state.missing_classes.insert(name.nonempty_string());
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
  return state;
}

}  // namespace plat::sim
