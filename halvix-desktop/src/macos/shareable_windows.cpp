#include "macos/shareable_windows.hpp"

#include <vector>

#include "macos/completion_channel.hpp"
#include "macos/process/process_identity.hpp"
#include "platform/platform.hpp"

namespace halvix {

namespace {

using WindowsResult = Expected<std::vector<plat::ShareableWindow>, ToolError>;

// Completion of the shareable-content request.
WindowsResult collect_shareable_windows(std::optional<plat::ShareableContent> content,
                                        const std::optional<plat::CaptureError>& error) {
  if (error) return unexpected(ToolError{code::WINDOW_ENUMERATION_FAILED, error->localized_description});
  if (!content) return unexpected(ToolError{code::WINDOW_ENUMERATION_FAILED, "No content returned"});
  return std::move(content->windows);
}

}  // namespace

Expected<Target, ToolError> shareable_window_target(const plat::ShareableWindow& window) {
  if (!window.owning_pid) {
    return unexpected(ToolError{code::TARGET_UNAVAILABLE, "Window has no application owner"});
  }
  auto start = read_process_start(*window.owning_pid);
  if (!start) return unexpected(std::move(start).error());
  return Target{*window.owning_pid, std::move(*start), window.window_id,
                {window.frame.x, window.frame.y, window.frame.width, window.frame.height}};
}

Expected<plat::ShareableWindow, ToolError> list_shareable_windows(const Target& target) {
  auto start = read_process_start(target.pid);
  if (!start) return unexpected(std::move(start).error());
  if (*start != target.process_start) return unexpected(tool_errors::pid_reused());

  plat::Platform& platform = plat::current();
  if (!platform.permissions().screen_capture_preflight()) {
    return unexpected(
        ToolError{code::SCREEN_PERMISSION_REQUIRED, "Screen Recording is not granted to this native host"});
  }
  CompletionChannel<WindowsResult> channel;
  platform.screen_capture().get_shareable_content(true, false, [sender = channel.sender()](auto content, auto error) {
    sender.send(collect_shareable_windows(std::move(content), error));
  });
  std::optional<WindowsResult> windows = channel.wait_for(capture_completion_limit);
  if (!windows) return unexpected(ToolError{code::OBSERVATION_TIMEOUT, "Window enumeration exceeded 5 seconds"});
  if (!windows->has_value()) return unexpected(std::move(*windows).error());

  for (plat::ShareableWindow& window : **windows) {
    if (window.window_id != target.window_id) continue;
    auto described = shareable_window_target(window);
    if (!described) return unexpected(std::move(described).error());
    if (!(*described == target)) return unexpected(tool_errors::window_changed());
    return std::move(window);
  }
  return unexpected(tool_errors::window_gone());
}

}  // namespace halvix
