#include "relay/PlaceholderPairing.h"

QWidget* PlaceholderPairing::makePairingView(QWidget* parent) {
  pairingCard = new FlightPairingView(parent);
  pairingCard->hide();
  return pairingCard;
}

void PlaceholderPairing::showPairingPreview(const QString& code, const QString& countdown, const QString& status) {
  if (pairingCard) pairingCard->showPreview(code, countdown, status);
}
