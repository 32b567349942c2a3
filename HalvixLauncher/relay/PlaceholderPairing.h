#pragma once
// The pairing area without its flow, for tests and shots that leave pairing out: it builds the real card,
// hidden, so the sandbox's preview card can be shown, and answers every other call with nothing.
#include "shell/LauncherAreas.h"

#include <QPointer>

#include "relay/FlightPairingView.h"

class PlaceholderPairing : public PairingArea {
 public:
  QWidget* makePairingView(QWidget* parent) override;
  void showPairingPreview(const QString& code, const QString& countdown, const QString& status) override;
  // The account stays unknown, so its controls stay off.
  bool checkingPairingAccount() const override { return true; }
  FlightPairingView* card() const { return pairingCard; }

 private:
  QPointer<FlightPairingView> pairingCard;
};
