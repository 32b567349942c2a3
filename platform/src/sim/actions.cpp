#include "actions.hpp"

#include <algorithm>

#include "desktop_impl.hpp"

namespace plat::sim {

QuitOutcome parse_quit_outcome(const DescriptionNode& node) {
  auto word = node.word({"exit", "zombie", "reusePid"});
  return word == "exit" ? QuitOutcome::exit : word == "zombie" ? QuitOutcome::zombie : QuitOutcome::reuse_pid;
}

Action parse_action(const DescriptionNode& node) {
  auto members = node.members();
  if (members.size() != 1) node.fail("expected an object with exactly one member naming the change");
  const auto& [name, body] = members.front();
  if (name == "grant" || name == "revoke") {
    return SetPermission{body.word({"accessibility", "screenCapture"}) == "screenCapture", name == "grant"};
  }
  if (name == "display") {
    body.allow_only({"id", "bounds", "active", "online"});
    ChangeDisplay change;
    change.id = static_cast<DisplayId>(body.required("id").integer(1, 4294967295));
    if (auto bounds = body.member("bounds")) change.bounds = bounds->rect();
    if (auto active = body.member("active")) change.active = active->boolean();
    if (auto online = body.member("online")) change.online = online->boolean();
    return change;
  }
  if (name == "frontmost") {
    if (body.is_null()) return SetFrontmost{};
    if (body.is_string() && body.string() == "self") return SetFrontmost{std::nullopt, true};
    return SetFrontmost{static_cast<std::int32_t>(body.integer(1, 2147483647))};
  }
  if (name == "quit") {
    if (body.is_number()) return QuitProcess{static_cast<std::int32_t>(body.integer(2, 2147483647))};
    body.allow_only({"pid", "outcome"});
    QuitProcess quit{static_cast<std::int32_t>(body.required("pid").integer(2, 2147483647))};
    if (auto outcome = body.member("outcome")) quit.outcome = parse_quit_outcome(*outcome);
    return quit;
  }
  body.fail("unknown change (expected grant, revoke, display, frontmost or quit)");
}

std::vector<Action> parse_actions(const DescriptionNode& node) {
  std::vector<Action> actions;
  for (const auto& element : node.elements()) actions.push_back(parse_action(element));
  return actions;
}

namespace {

struct ActionRunner {
  Desktop::Impl& d;

  void operator()(const SetPermission& change) {
    auto& permission = change.screen_capture ? d.state.screen_capture : d.state.accessibility;
    permission.granted = change.granted;
    d.log("permission", {{"permission", change.screen_capture ? "screenCapture" : "accessibility"},
                         {"granted", change.granted}});
  }

  void operator()(const ChangeDisplay& change) {
    for (auto& display : d.state.displays) {
      if (display.id != change.id) continue;
      if (change.bounds) display.bounds = *change.bounds;
      if (change.active) display.active = *change.active;
      if (change.online) display.online = *change.online;
      d.log("display", {{"id", display.id},
                        {"bounds", {display.bounds.x, display.bounds.y, display.bounds.width, display.bounds.height}},
                        {"active", display.active},
                        {"online", display.online}});
    }
  }

  void operator()(const SetFrontmost& change) {
    d.state.frontmost = change.own_process ? std::optional<std::int32_t>(d.own_pid) : change.pid;
    d.log("frontmost", {{"pid", d.state.frontmost ? nlohmann::json(*d.state.frontmost) : nlohmann::json(nullptr)}});
  }

  void operator()(const QuitProcess& quit) {
    auto it = d.state.processes.find(quit.pid);
    if (it == d.state.processes.end() || it->second.life != Life::alive) return;
    auto& process = it->second;
    if (d.state.frontmost == quit.pid) d.state.frontmost.reset();
    const char* outcome = "exit";
    switch (quit.outcome) {
      case QuitOutcome::exit:
        process.life = Life::gone;
        break;
      case QuitOutcome::zombie:
        process.life = Life::zombie;
        outcome = "zombie";
        break;
      case QuitOutcome::reuse_pid: {
        // Another program now has the pid: a new start time and no application.
        auto micros = std::chrono::duration_cast<std::chrono::microseconds>(d.clock->wall_now()).count();
        ProcessStart reused{micros / 1'000'000, micros % 1'000'000};
        if (reused == process.start) reused.microseconds = (reused.microseconds + 1) % 1'000'000;
        process.start = reused;
        process.app.reset();
        outcome = "reusePid";
        break;
      }
    }
    d.log("quit", {{"pid", quit.pid}, {"outcome", outcome}});
  }
};

}  // namespace

void run_action(Desktop::Impl& desktop, const Action& action) { std::visit(ActionRunner{desktop}, action); }

void schedule_after(Desktop::Impl& desktop, double delay_ms, std::vector<Action> actions) {
  if (delay_ms <= 0) {
    for (const auto& action : actions) run_action(desktop, action);
    return;
  }
  TimedChange change{desktop.elapsed_ms() + delay_ms, std::move(actions)};
  auto& schedule = desktop.state.schedule;
  auto at = std::upper_bound(schedule.begin(), schedule.end(), change.at_ms,
                             [](double t, const TimedChange& c) { return t < c.at_ms; });
  schedule.insert(at, std::move(change));
}

void apply_due_changes(Desktop::Impl& desktop) {
  auto& schedule = desktop.state.schedule;
  if (schedule.empty()) return;
  double now = desktop.elapsed_ms();
  while (!schedule.empty() && schedule.front().at_ms <= now) {
    TimedChange due = std::move(schedule.front());
    schedule.erase(schedule.begin());
    for (const auto& action : due.actions) run_action(desktop, action);
  }
}

}  // namespace plat::sim
