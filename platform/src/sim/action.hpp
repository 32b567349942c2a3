#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "colour.hpp"
#include "platform/displays.hpp"
#include "platform/events.hpp"
#include "platform/geometry.hpp"

// Changes that rules, the schedule, element reactions and tests apply to the simulated desktop.
namespace plat::sim {

struct AxNode;
struct AxAttribute;
struct WindowState;
struct ProcessState;

struct SetPermission {
  bool screen_capture = false;  // else accessibility
  bool granted = true;
};

// What the menu bar and the Dock take from a display's edges, in points.
struct EdgeInsets {
  double top = 25;  // the menu bar
  double left = 0;
  double bottom = 0;
  double right = 0;
  bool operator==(const EdgeInsets&) const = default;
};

struct ChangeDisplay {
  DisplayId id = 0;
  std::optional<Rect> bounds;
  std::optional<EdgeInsets> visible_insets;
  std::optional<bool> active;
  std::optional<bool> online;
};

struct SetFrontmost {
  std::optional<std::int32_t> pid;  // nullopt: no application is active
  bool own_process = false;         // this host process itself comes to the front
};

enum class QuitOutcome { exit, zombie, reuse_pid };

// The process ends: it exits, stays a zombie, or its pid now belongs to a new process.
struct QuitProcess {
  std::int32_t pid = 0;
  QuitOutcome outcome = QuitOutcome::exit;
};

// A new process appears (started now unless its description says otherwise), optionally taking the front.
struct LaunchProcess {
  std::shared_ptr<const ProcessState> process;
  bool takes_front = false;
};

struct SetAttribute {
  std::int32_t pid = 0;
  std::string node;  // empty: the application element
  std::string attribute;
  std::shared_ptr<const AxAttribute> value;
};

struct AddNode {
  std::int32_t pid = 0;
  std::string id;
  std::shared_ptr<const AxNode> node;
  std::string parent;       // appended to this node's AXChildren, if given
  bool app_window = false;  // appended to the application's AXWindows
};

struct RemoveNode {
  std::int32_t pid = 0;
  std::string node;
};

struct SetFocus {
  std::int32_t pid = 0;
  std::string node;  // empty: no focused element
};

struct AddWindow {
  std::shared_ptr<const WindowState> window;  // goes in front of every window
};

struct ChangeWindow {
  std::uint32_t id = 0;
  std::optional<Rect> bounds;
  std::optional<bool> on_screen;
  std::optional<std::optional<std::string>> title;
  std::optional<double> alpha;
  bool raise = false;  // to the front of its layer
};

struct CloseWindow {
  std::uint32_t id = 0;
};

struct WritePasteboard {
  std::string text;
};

// A keyboard event arriving at an application (posted earlier, delayed by the application's latency).
struct DeliverKey {
  std::int32_t pid = 0;
  KeyboardEvent event;
};

using Action = std::variant<SetPermission, ChangeDisplay, SetFrontmost, QuitProcess, LaunchProcess, SetAttribute,
                            AddNode, RemoveNode, SetFocus, AddWindow, ChangeWindow, CloseWindow, WritePasteboard,
                            DeliverKey>;

// Actions that run once the desktop's clock reaches `at_ms` after load.
struct TimedChange {
  double at_ms = 0;
  std::vector<Action> actions;
};

// What makes a rule fire.
struct Trigger {
  enum class Kind { action, set, activate, terminate, key, capture, open_url, file };
  Kind kind = Kind::action;
  std::int32_t pid = 0;     // 0: any
  std::string node;         // action, set: the element (empty: any)
  std::string name;         // action: the action; set: the attribute (empty: any); open_url: the URL (a rule's: its
                            // beginning); file: the file's path
  std::optional<std::uint16_t> keycode;  // key: the key code (nullopt: any key)
};

struct Rule {
  Trigger trigger;
  std::vector<Action> actions;
  bool once = false;
  bool spent = false;
};

}  // namespace plat::sim
