#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "action.hpp"
#include "colour.hpp"
#include "platform/accessibility.hpp"
#include "platform/cf_value.hpp"
#include "platform/displays.hpp"
#include "platform/geometry.hpp"
#include "platform/image.hpp"
#include "platform/pasteboard.hpp"
#include "platform/process_table.hpp"
#include "platform/screen_capture.hpp"

// The simulated desktop's state: what the description sets up and what calls and rules change.
namespace plat::sim {

struct PermissionState {
  bool granted = true;
  bool grant_on_prompt = false;  // the simulated user answers the prompt by granting
  int prompts = 0;
};

struct DisplayState {
  DisplayId id = 0;
  Rect bounds;
  EdgeInsets visible_insets;  // the visible frame is the bounds less these
  bool main = false;
  bool active = true;
  bool online = true;
  Colour background{30, 30, 36, 255};
};

enum class Life { alive, zombie, gone };

struct ActivationBehaviour {
  bool accept = true;         // what activate() returns
  bool takes_effect = true;   // whether the app really comes to the front
  std::int64_t delay_ms = 0;  // how long until it does
};

struct TerminationBehaviour {
  bool accept = true;                               // what terminate() returns
  std::optional<std::int64_t> quit_after_ms = 100;  // nullopt: accepts but never quits
  QuitOutcome outcome = QuitOutcome::exit;
};

struct AppState {
  std::string name;
  std::string bundle_id;  // empty: none
  bool hidden = false;
  bool unhide_result = true;
  ActivationBehaviour activation;
  TerminationBehaviour termination;
  bool accepts_background_keys = false;
  std::int64_t event_latency_ms = 0;
  bool click_presses = false;  // a single left click presses the element under it
};

struct ProcessState {
  std::int32_t pid = 0;
  ProcessStart start;
  std::string executable;
  bool start_readable = true;
  bool executable_readable = true;
  std::optional<std::int32_t> ppid;
  Life life = Life::alive;
  std::optional<AppState> app;
};

// How a window's content changes for window streams: animated content moves with time (until a moment,
// if given); a continuous stream delivers every frame, otherwise only frames that differ from the last.
struct WindowMotion {
  bool animated = false;
  std::optional<double> animated_until_ms;  // virtual ms since load
  bool continuous_frames = false;
};

// One window of the window server, kept front to back in State::windows.
struct WindowState {
  std::uint32_t id = 0;
  std::int32_t pid = 0;
  std::int64_t layer = 0;
  Rect bounds;
  bool on_screen = true;
  double alpha = 1.0;
  std::optional<std::string> owner_name;  // nullopt: the application's name
  std::optional<std::string> title;       // kCGWindowName, shown only with Screen Recording
  bool shareable = true;                  // listed in shareable content
  bool has_owner_application = true;      // shareable content names its owning application
  Colour fill{236, 236, 236, 255};
  std::string ax_node;  // the window's accessibility element in its pid's tree, if any
  // Dictionary members replaced (a value) or removed (nullopt), to exercise the readers' skip rules.
  std::map<std::string, std::optional<CfValue>> raw;
  std::optional<CfValue> raw_entry;  // the list holds this value instead of a dictionary
  std::shared_ptr<const Image> image;  // content of a host overlay window
  WindowMotion motion;                 // what window streams see change
};

// How a settable text value is stored when set: the confirmation logic reads it back.
struct ValueTransform {
  enum class Kind { identity, upper, lower, trim, max_length, ignore, reject };
  Kind kind = Kind::identity;
  std::int64_t parameter = 0;  // max_length: the length; reject: the error number
};

struct AxAttribute {
  std::optional<AxValue> value;  // nullopt: the attribute exists but is null
  AxError error = ax_error::kSuccess;  // non-zero: reading fails with it
};

struct AxActionSpec {
  AxError result = ax_error::kSuccess;
  std::vector<Action> reactions;  // run when the result is 0
};

struct AxNode {
  std::map<std::string, AxAttribute, std::less<>> attributes;  // found by any string form of a name
  std::set<std::string> settable;
  std::map<std::string, AxActionSpec> actions;
  std::map<std::string, AxError> set_errors;  // setting this attribute fails with the error
  std::int64_t delay_ms = 0;                  // every message takes this long (a hung element)
  bool timeout_fails = false;                 // installing a messaging time-out fails
  ValueTransform transform;
  std::optional<Size> min_size;  // window nodes: resizing clamps to this
  bool scrollable = false;        // scrolling over it changes its numeric AXValue
  // Text selection in UTF-16 units; nullopt: the caret sits at the end.
  std::optional<std::pair<std::size_t, std::size_t>> selection;
};

// Finds an application's nodes by name in constant time: every accessibility message looks its element up.
// Names are entered as they are looked up. A map keeps its other nodes in place when one is inserted or
// erased, so only an erasure (forget) drops the entries; a copy starts empty, its nodes living elsewhere.
class AxNodeIndex {
 public:
  AxNodeIndex() = default;
  AxNodeIndex(const AxNodeIndex&) {}
  AxNodeIndex& operator=(const AxNodeIndex&) {
    entries_.clear();
    return *this;
  }

  AxNode* find(std::map<std::string, AxNode>& nodes, const std::string& name) {
    // Messages come in runs to one element: the last one found is tried first.
    if (last_ && last_name_ == name) return last_;
    AxNode* found = nullptr;
    if (auto hit = entries_.find(name); hit != entries_.end()) {
      found = hit->second;
    } else if (auto it = nodes.find(name); it != nodes.end()) {
      found = &it->second;
      entries_.emplace(it->first, found);
    } else {
      return nullptr;
    }
    last_ = found;
    last_name_ = name;
    return found;
  }
  void forget() {
    entries_.clear();
    last_ = nullptr;
  }

 private:
  std::unordered_map<std::string_view, AxNode*> entries_;  // keys are the map's own names
  AxNode* last_ = nullptr;
  std::string last_name_;
};

struct AxApp {
  AxNode application;  // the application element
  std::map<std::string, AxNode> nodes;  // erase only through remove_node, which keeps `index` true
  AxNodeIndex index;
  AxNode* node(const std::string& name) { return index.find(nodes, name); }
  std::int64_t delay_ms = 0;   // every message to this application takes this long
  std::string default_button;  // node pressed by the return key
};

// One planned outcome of a screen-capture call; calls without a planned outcome succeed at once.
struct CaptureOutcome {
  std::optional<std::int64_t> delay_ms = 0;  // nullopt: the completion never comes
  std::optional<std::string> error;          // completes with this error
  bool empty = false;                        // completes with neither result nor error
};

// One planned outcome of starting a window stream; streams without a planned outcome run until stopped.
struct StreamOutcome {
  std::optional<std::string> start_error;   // starting fails with this error
  std::optional<std::int64_t> fail_after_ms;  // the stream stops on its own this long after its start
  std::string error = "The stream stopped";   // with this error
};

struct PasteboardState {
  std::vector<PasteboardItem> items;
  std::int64_t change_count = 0;
  bool write_fails = false;
};

struct State {
  PermissionState accessibility;
  PermissionState screen_capture;
  std::vector<DisplayState> displays;
  std::map<std::int32_t, ProcessState> processes;
  std::optional<std::int32_t> frontmost;  // pid of the active application
  std::vector<WindowState> windows;       // front to back
  bool window_list_fails = false;
  // Opening URLs (System Settings links) and revealing files fail.
  bool open_url_fails = false;
  bool reveal_file_fails = false;
  // Opening an application by path fails.
  bool open_application_fails = false;
  // Bundle identifier → the installed application's path.
  std::map<std::string, std::string> installed_applications;
  std::map<std::int32_t, AxApp> ax;
  PasteboardState pasteboard;
  std::vector<CaptureOutcome> content_outcomes;  // consumed one per call
  std::vector<CaptureOutcome> image_outcomes;
  std::vector<StreamOutcome> stream_outcomes;
  EncoderFaults encoder_faults;
  // "keyboard", "mouse", "scroll": the creations (1-based, counted per kind) that fail.
  std::map<std::string, std::set<std::int64_t>> failing_event_creations;
  std::map<std::string, std::int64_t> event_creations;
  std::vector<Rule> rules;
  bool file_rules_pending = false;  // a rule on a file has not fired yet
  std::string notifier_program;  // empty: the desktop records notifications itself
  std::set<std::string> missing_classes;
  std::optional<double> clock_scale;
  std::vector<TimedChange> schedule;  // sorted by time
  std::uint32_t next_window_id = 900'000;
  Point pointer;  // where the last posted mouse event was (scroll events without a location use it)
};

}  // namespace plat::sim
