#include "relay/PairingCoordinator.h"

#include "relay/PairingController.h"

#include <QCoreApplication>
#include <QMetaObject>

PairingCoordinator& PairingCoordinator::shared() {
  // Lives as long as the application; moved to the main thread so queued work runs there.
  static PairingCoordinator* instance = [] {
    auto* coordinator = new PairingCoordinator;
    if (QCoreApplication* app = QCoreApplication::instance()) coordinator->moveToThread(app->thread());
    return coordinator;
  }();
  return *instance;
}

void PairingCoordinator::presentPairing(const QString& reason) {
  const QPointer<PairingCoordinator> self(this);
  QMetaObject::invokeMethod(
      this,
      [self, reason] {
        if (!self) return;
        if (PairingController* owner = self->owner.data()) owner->requirePairing(reason);
      },
      Qt::QueuedConnection);
}
