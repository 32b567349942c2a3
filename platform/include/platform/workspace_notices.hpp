#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace plat {

// What the workspace tells its observers: an application came to the front, or quit.
struct WorkspaceNotice {
  enum class Kind { activated, terminated };
  Kind kind = Kind::activated;
  std::int32_t pid = 0;
  std::optional<std::string> bundle_identifier;
  std::optional<std::string> localized_name;
};
using WorkspaceObserver = std::function<void(const WorkspaceNotice&)>;

// The workspace's notification centre for application activation and termination.
class WorkspaceNotices {
 public:
  virtual ~WorkspaceNotices() = default;
  // Registers an observer; it is called on a thread of the workspace's own, one notice at a time, in the order
  // the changes happened. Returns a token for removal (0: this platform sends no notices).
  virtual std::uint64_t add_observer(WorkspaceObserver observer) = 0;
  // Once this returns the observer is not called again (a removal from inside an observer takes effect after
  // that call).
  virtual void remove_observer(std::uint64_t token) = 0;
};

// The installed platform's workspace notices (the simulated desktop's on this system).
WorkspaceNotices& workspace_notices();

}  // namespace plat
