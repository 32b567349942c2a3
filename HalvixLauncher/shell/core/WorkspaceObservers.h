#pragma once
// The delegate's observers of other applications coming to the front and quitting, registered on the platform's
// workspace at launch. Notices arrive on the workspace's own thread; the handlers run on the main queue, and never
// once this object is gone.
#include "platform/workspace_notices.hpp"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class WorkspaceObservers {
 public:
  struct Handlers {
    // The application's bundle identifier (empty when it has none).
    std::function<void(const QString& bundleIdentifier)> activated;
    std::function<void(const QString& bundleIdentifier)> terminated;
  };

  WorkspaceObservers(plat::WorkspaceNotices& notices, Handlers handlers);
  ~WorkspaceObservers();
  WorkspaceObservers(const WorkspaceObservers&) = delete;
  WorkspaceObservers& operator=(const WorkspaceObservers&) = delete;

 private:
  plat::WorkspaceNotices& notices;
  std::shared_ptr<Handlers> handlers;
  std::uint64_t token = 0;
};
