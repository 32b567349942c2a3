#pragma once
// How views ask for re-pairing without knowing the application: the one shared coordinator hands the request
// to its owner, on the main thread, if both still exist then.
#include <QObject>
#include <QPointer>
#include <QString>

class PairingController;

class PairingCoordinator : public QObject {
  Q_OBJECT

 public:
  static PairingCoordinator& shared();
  // May be called from any thread; the owner's requirePairing runs later on the main thread.
  void presentPairing(const QString& reason);
  QPointer<PairingController> owner;

 private:
  PairingCoordinator() = default;
};
