#pragma once
// What the flight home reads of and asks from its relay client. The page's own client answers by default;
// tests and previews give another.
#include "home/core/FlightRelayStatus.h"

class FlightRelayClient {
 public:
  virtual ~FlightRelayClient() = default;
  virtual FlightRelayFacts facts() const = 0;
  // A fresh snapshot at the client's next step, as far as its own conditions allow.
  virtual void requestEarlySnapshot() = 0;
  virtual void retryNow() = 0;
};
