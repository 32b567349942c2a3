#include "actions.hpp"

#include <algorithm>
#include <filesystem>

#include "ax_model.hpp"
#include "desktop_impl.hpp"
#include "keyboard_delivery.hpp"
#include "running_app.hpp"
#include "spec_parsers.hpp"

namespace plat::sim {
namespace {

std::int32_t action_pid(const DescriptionNode& body, std::optional<std::int32_t> context_pid) {
  if (auto pid = body.member("pid")) return static_cast<std::int32_t>(pid->integer(2, kMaxPid));
  if (!context_pid) body.required("pid");  // fails: nothing says whose element is meant
  return *context_pid;
}

std::uint32_t window_id(const DescriptionNode& node) {
  return static_cast<std::uint32_t>(node.integer(1, 4294967295));
}

}  // namespace

QuitOutcome parse_quit_outcome(const DescriptionNode& node) {
  auto word = node.word({"exit", "zombie", "reusePid"});
  return word == "exit" ? QuitOutcome::exit : word == "zombie" ? QuitOutcome::zombie : QuitOutcome::reuse_pid;
}

Action parse_action(const DescriptionNode& node, std::optional<std::int32_t> context_pid) {
  auto members = node.members();
  if (members.size() != 1) node.fail("expected an object with exactly one member naming the change");
  const auto& [name, body] = members.front();
  if (name == "grant" || name == "revoke") {
    return SetPermission{body.word({"accessibility", "screenCapture"}) == "screenCapture", name == "grant"};
  }
  if (name == "display") {
    body.allow_only({"id", "bounds", "visibleInsets", "active", "online"});
    ChangeDisplay change;
    change.id = static_cast<DisplayId>(body.required("id").integer(1, 4294967295));
    if (auto bounds = body.member("bounds")) change.bounds = bounds->rect();
    if (auto insets = body.member("visibleInsets")) change.visible_insets = parse_edge_insets(*insets);
    if (auto active = body.member("active")) change.active = active->boolean();
    if (auto online = body.member("online")) change.online = online->boolean();
    return change;
  }
  if (name == "frontmost") {
    if (body.is_null()) return SetFrontmost{};
    if (body.is_string() && body.string() == "self") return SetFrontmost{std::nullopt, true};
    return SetFrontmost{static_cast<std::int32_t>(body.integer(1, kMaxPid))};
  }
  if (name == "quit") {
    if (body.is_number()) return QuitProcess{static_cast<std::int32_t>(body.integer(2, kMaxPid))};
    body.allow_only({"pid", "outcome"});
    QuitProcess quit{static_cast<std::int32_t>(body.required("pid").integer(2, kMaxPid))};
    if (auto outcome = body.member("outcome")) quit.outcome = parse_quit_outcome(*outcome);
    return quit;
  }
  if (name == "launch") {
    body.allow_only({"process", "takesFront"});
    return LaunchProcess{std::make_shared<ProcessState>(parse_process(body.required("process"), std::nullopt)),
                         body.boolean_or("takesFront", false)};
  }
  if (name == "setAttribute") {
    body.allow_only({"pid", "node", "attribute", "value"});
    SetAttribute set;
    set.pid = action_pid(body, context_pid);
    set.node = body.string_or("node", "");
    set.attribute = body.required("attribute").nonempty_string();
    NodeReferences unchecked;  // elements may appear later; a missing one reads as an invalid element
    set.value = std::make_shared<AxAttribute>(parse_ax_attribute(body.required("value"), set.pid, unchecked));
    return set;
  }
  if (name == "addNode") {
    body.allow_only({"pid", "id", "node", "parent", "appWindow"});
    AddNode add;
    add.pid = action_pid(body, context_pid);
    add.id = body.required("id").nonempty_string();
    NodeReferences unchecked;
    add.node = std::make_shared<AxNode>(parse_ax_node(body.required("node"), add.pid, unchecked));
    add.parent = body.string_or("parent", "");
    add.app_window = body.boolean_or("appWindow", false);
    return add;
  }
  if (name == "removeNode") {
    body.allow_only({"pid", "node"});
    return RemoveNode{action_pid(body, context_pid), body.required("node").nonempty_string()};
  }
  if (name == "focus") {
    body.allow_only({"pid", "node"});
    auto target = body.required("node");
    return SetFocus{action_pid(body, context_pid), target.is_null() ? std::string() : target.nonempty_string()};
  }
  if (name == "addWindow") return AddWindow{std::make_shared<WindowState>(parse_window(body))};
  if (name == "window") {
    body.allow_only({"id", "bounds", "onScreen", "title", "alpha", "raise"});
    ChangeWindow change;
    change.id = window_id(body.required("id"));
    if (auto bounds = body.member("bounds")) change.bounds = bounds->rect();
    if (auto on_screen = body.member("onScreen")) change.on_screen = on_screen->boolean();
    if (auto title = body.member("title")) {
      change.title = title->is_null() ? std::optional<std::string>() : std::optional<std::string>(title->string());
    }
    if (auto alpha = body.member("alpha")) change.alpha = alpha->number(0, 1);
    change.raise = body.boolean_or("raise", false);
    return change;
  }
  if (name == "closeWindow") return CloseWindow{window_id(body)};
  if (name == "writePasteboard") return WritePasteboard{body.string()};
  body.fail("unknown change (expected grant, revoke, display, frontmost, quit, launch, setAttribute, addNode, "
            "removeNode, focus, addWindow, window, closeWindow or writePasteboard)");
}

std::vector<Action> parse_actions(const DescriptionNode& node, std::optional<std::int32_t> context_pid) {
  std::vector<Action> actions;
  for (const auto& element : node.elements()) actions.push_back(parse_action(element, context_pid));
  return actions;
}

namespace {

nlohmann::json rect_json(const Rect& r) { return {r.x, r.y, r.width, r.height}; }

WorkspaceNotice notice(WorkspaceNotice::Kind kind, std::int32_t pid, const AppState& app) {
  WorkspaceNotice notice{kind, pid, std::nullopt, app.name};
  if (!app.bundle_id.empty()) notice.bundle_identifier = app.bundle_id;
  return notice;
}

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
      if (change.visible_insets) display.visible_insets = *change.visible_insets;
      if (change.active) display.active = *change.active;
      if (change.online) display.online = *change.online;
      d.log("display", {{"id", display.id},
                        {"bounds", rect_json(display.bounds)},
                        {"active", display.active},
                        {"online", display.online}});
    }
  }

  void operator()(const SetFrontmost& change) {
    const auto before = d.state.frontmost;
    d.state.frontmost = change.own_process ? std::optional<std::int32_t>(d.own_pid) : change.pid;
    d.log("frontmost", {{"pid", d.state.frontmost ? nlohmann::json(*d.state.frontmost) : nlohmann::json(nullptr)}});
    if (d.state.frontmost == before || !d.state.frontmost) return;
    if (const AppState* app = running_app(d.state, *d.state.frontmost)) {
      d.notices.post(notice(WorkspaceNotice::Kind::activated, *d.state.frontmost, *app));
    }
  }

  void operator()(const QuitProcess& quit) {
    auto it = d.state.processes.find(quit.pid);
    if (it == d.state.processes.end() || it->second.life != Life::alive) return;
    auto& process = it->second;
    if (d.state.frontmost == quit.pid) d.state.frontmost.reset();
    if (process.app) d.notices.post(notice(WorkspaceNotice::Kind::terminated, quit.pid, *process.app));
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
        ProcessStart reused = start_before(d.clock->wall_now(), 0);
        if (reused == process.start) reused.microseconds = (reused.microseconds + 1) % 1'000'000;
        process.start = reused;
        process.app.reset();
        outcome = "reusePid";
        break;
      }
    }
    // The application's windows and elements go with it.
    std::erase_if(d.state.windows, [&](const WindowState& w) { return w.pid == quit.pid && !w.raw_entry; });
    d.state.ax.erase(quit.pid);
    d.log("quit", {{"pid", quit.pid}, {"outcome", outcome}});
  }

  void operator()(const LaunchProcess& launch) {
    ProcessState process = *launch.process;
    if (process.start.seconds == 0) {
      // Started "now" (less any startedMsAgo the description gave, kept as negative microseconds).
      process.start = start_before(d.clock->wall_now(), -process.start.microseconds / 1000);
    }
    std::int32_t pid = process.pid;
    d.state.processes[pid] = std::move(process);
    d.log("launch", {{"pid", pid}, {"start", d.state.processes[pid].start.token()}});
    if (launch.takes_front) (*this)(SetFrontmost{pid});
  }

  void operator()(const SetAttribute& set) {
    AxNode* node = find_node(d.state, AxElement{set.pid, set.node});
    if (!node) return;
    if (set.node.empty() || !set_linked_window_geometry(d.state, set.pid, set.node, set.attribute, *set.value)) {
      node->attributes[set.attribute] = *set.value;
    }
    d.log("axChange", {{"pid", set.pid}, {"node", set.node}, {"attribute", set.attribute}});
  }

  void operator()(const AddNode& add) {
    auto& app = d.state.ax[add.pid];
    app.nodes[add.id] = *add.node;
    if (!add.parent.empty()) append_element(find_node(d.state, AxElement{add.pid, add.parent}), "AXChildren", add.pid, add.id);
    if (add.app_window) append_element(&app.application, "AXWindows", add.pid, add.id);
    d.log("axAdd", {{"pid", add.pid}, {"node", add.id}});
  }

  void operator()(const RemoveNode& remove) {
    remove_node(d.state, remove.pid, remove.node);
    d.log("axRemove", {{"pid", remove.pid}, {"node", remove.node}});
  }

  void operator()(const SetFocus& focus) {
    auto& application = d.state.ax[focus.pid].application;
    if (focus.node.empty()) {
      application.attributes.erase("AXFocusedUIElement");
    } else {
      application.attributes["AXFocusedUIElement"] = AxAttribute{AxValue{AxElement{focus.pid, focus.node}}};
    }
    d.log("focus", {{"pid", focus.pid}, {"node", focus.node}});
  }

  void operator()(const AddWindow& add) {
    std::erase_if(d.state.windows, [&](const WindowState& w) { return !w.raw_entry && w.id == add.window->id; });
    d.state.windows.insert(d.state.windows.begin(), *add.window);
    d.log("windowAdd", {{"id", add.window->id}, {"pid", add.window->pid}});
  }

  void operator()(const ChangeWindow& change) {
    WindowState* window = find_window(d.state, change.id);
    if (!window) return;
    if (change.bounds) move_window(d.state, *window, *change.bounds);
    if (change.on_screen) window->on_screen = *change.on_screen;
    if (change.title) window->title = *change.title;
    if (change.alpha) window->alpha = *change.alpha;
    if (change.raise) raise_window(d.state, change.id);
    window = find_window(d.state, change.id);
    d.log("window", {{"id", change.id}, {"bounds", rect_json(window->bounds)}, {"onScreen", window->on_screen}});
  }

  void operator()(const CloseWindow& close) {
    close_window(d.state, close.id);
    d.log("windowClose", {{"id", close.id}});
  }

  void operator()(const WritePasteboard& write) {
    d.state.pasteboard.items = {PasteboardItem{{{kPasteboardPlainText, write.text}}}};
    ++d.state.pasteboard.change_count;
    d.log("pasteboard", {{"changeCount", d.state.pasteboard.change_count}, {"writer", "other"}});
  }

  void operator()(const DeliverKey& deliver) { deliver_key(d, deliver.pid, deliver.event); }
};

bool matches(const Trigger& rule, const Trigger& event) {
  if (rule.kind != event.kind) return false;
  if (rule.pid != 0 && rule.pid != event.pid) return false;
  if (!rule.node.empty() && rule.node != event.node) return false;
  if (rule.kind == Trigger::Kind::open_url) return event.name.starts_with(rule.name);
  if (!rule.name.empty() && rule.name != event.name) return false;
  if (rule.keycode && rule.keycode != event.keycode) return false;
  return true;
}

}  // namespace

void run_action(Desktop::Impl& desktop, const Action& action) { std::visit(ActionRunner{desktop}, action); }

void run_actions(Desktop::Impl& desktop, const std::vector<Action>& actions) {
  for (const auto& action : actions) run_action(desktop, action);
}

void schedule_after(Desktop::Impl& desktop, double delay_ms, std::vector<Action> actions) {
  if (delay_ms <= 0) {
    run_actions(desktop, actions);
    return;
  }
  TimedChange change{desktop.elapsed_ms() + delay_ms, std::move(actions)};
  auto& schedule = desktop.state.schedule;
  auto at = std::upper_bound(schedule.begin(), schedule.end(), change.at_ms,
                             [](double t, const TimedChange& c) { return t < c.at_ms; });
  schedule.insert(at, std::move(change));
  desktop.notices.schedule_changed();
}

// Rules on a file fire at the first look after it appeared (another process's way to change this desktop when
// it chooses).
void fire_file_rules(Desktop::Impl& desktop) {
  std::vector<const std::vector<Action>*> due;
  bool pending = false;
  for (auto& rule : desktop.state.rules) {
    if (rule.spent || rule.trigger.kind != Trigger::Kind::file) continue;
    std::error_code unreadable;
    if (std::filesystem::exists(rule.trigger.name, unreadable)) {
      rule.spent = true;
      due.push_back(&rule.actions);
    } else {
      pending = true;
    }
  }
  desktop.state.file_rules_pending = pending;
  for (const auto* actions : due) run_actions(desktop, *actions);
}

void apply_due_changes(Desktop::Impl& desktop) {
  if (desktop.state.file_rules_pending) fire_file_rules(desktop);
  auto& schedule = desktop.state.schedule;
  if (schedule.empty()) return;
  double now = desktop.elapsed_ms();
  while (!schedule.empty() && schedule.front().at_ms <= now) {
    TimedChange due = std::move(schedule.front());
    schedule.erase(schedule.begin());
    run_actions(desktop, due.actions);
  }
}

void fire_rules(Desktop::Impl& desktop, const Trigger& event) {
  // Collect first: actions may not add rules, but they must see every rule's decision made on the old state.
  std::vector<const std::vector<Action>*> due;
  for (auto& rule : desktop.state.rules) {
    if (rule.spent || !matches(rule.trigger, event)) continue;
    if (rule.once) rule.spent = true;
    due.push_back(&rule.actions);
  }
  for (const auto* actions : due) run_actions(desktop, *actions);
}

}  // namespace plat::sim
