#include "shell/core/WorkspaceObservers.h"

#include "shell/core/MainQueue.h"

WorkspaceObservers::WorkspaceObservers(plat::WorkspaceNotices& notices, Handlers handlers)
    : notices(notices), handlers(std::make_shared<Handlers>(std::move(handlers))) {
  prepareMainQueue();
  token = notices.add_observer([weak = std::weak_ptr<Handlers>(this->handlers)](const plat::WorkspaceNotice& notice) {
    const QString identifier = QString::fromStdString(notice.bundle_identifier.value_or(std::string()));
    const bool activated = notice.kind == plat::WorkspaceNotice::Kind::activated;
    postToMainQueue([weak, identifier, activated] {
      const std::shared_ptr<Handlers> live = weak.lock();
      if (!live) return;
      const auto& handler = activated ? live->activated : live->terminated;
      if (handler) handler(identifier);
    });
  });
}

WorkspaceObservers::~WorkspaceObservers() {
  if (token) notices.remove_observer(token);
}
