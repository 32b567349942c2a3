#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.hpp"
#include "platform/screens.hpp"
#include "platform/window_stream.hpp"
#include "platform/workspace_notices.hpp"

namespace plat::sim {

// A desktop description that cannot be used; the message names the member ("processes[0].pid: ...").
class DescriptionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The simulated desktop: the one Platform implementation on Linux. It is built from a JSON description
// (platform/README.md documents the format); all state sits behind one mutex, and timed changes are
// applied lazily whenever any call comes in. Hooks below are for tests; tool code sees only Platform.
class Desktop final : public Platform {
 public:
  struct Options {
    std::shared_ptr<Clock> clock;  // default: a ScaledClock with the description's or environment's scale
    std::string log_path;          // event log file (JSON lines, appended); empty: memory only
    // Directory that receives, after every event-log entry, the screen as it then is (see README); empty: none.
    std::string screens_dir;
  };

  // Throws DescriptionError; nothing of a rejected description is kept.
  static std::shared_ptr<Desktop> from_json(std::string_view description, Options options = {});
  // HALVIX_SIM_DESKTOP names the file, else the built-in description; HALVIX_SIM_LOG names the log,
  // HALVIX_SIM_SCREENS the screens directory and HALVIX_SIM_CLOCK_SCALE the clock scale. Throws DescriptionError.
  static std::shared_ptr<Desktop> from_environment();

  ~Desktop() override;

  Clock& clock() override;
  Accessibility& accessibility() override;
  WindowServer& window_server() override;
  Displays& displays() override;
  ScreenCapture& screen_capture() override;
  Events& events() override;
  Pasteboard& pasteboard() override;
  Permissions& permissions() override;
  Workspace& workspace() override;
  AppObject& app() override;
  Notifier& notifier() override;
  ProcessTable& processes() override;
  bool class_available(std::string_view class_name) override;
  // Window streams of the simulated capture framework (see platform/window_stream.hpp).
  WindowStreams& window_streams();
  // Activation and termination notices (see platform/workspace_notices.hpp).
  WorkspaceNotices& workspace_notices();
  // Online displays, the main one first, with their visible frames (see platform/screens.hpp).
  std::vector<Screen> screens();

  // Test hooks.
  // Every logged entry so far, as compact JSON objects (the same lines the log file receives).
  std::vector<std::string> event_log() const;
  // How often the system prompt for "accessibility" or "screenCapture" was shown.
  int prompt_count(std::string_view permission) const;
  // Accessibility messages sent so far (setting a messaging time-out is not a message).
  std::uint64_t ax_message_count() const;
  // Applies one change in the description's rule-action form (see README), as if a rule fired.
  void apply(std::string_view action_json);

  struct Impl;

 private:
  explicit Desktop(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The built-in description (platform/default-desktop.json, compiled in).
std::string_view default_description();
// The pid of the built-in description's sample application ("Scratchpad").
inline constexpr std::int32_t kDefaultSamplePid = 4194401;
// The built-in description with its sample application under `pid` instead. A host's ownership lock of a process
// is shared by the whole machine, so hosts that own the sample application side by side each need one of their own.
std::string default_description_with_sample_pid(std::int32_t pid);

}  // namespace plat::sim
