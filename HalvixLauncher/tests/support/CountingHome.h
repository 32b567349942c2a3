#pragma once
// The real flight home area of a launcher under test, counting how often its relay client was told that the
// device credential changed (a pairing, a logout or an uninstall).
#include "home/FlightHomeController.h"

namespace testing_support {

class CountingHome : public FlightHomeController {
 public:
  CountingHome(LauncherHost& host, int& resets) : FlightHomeController(host), resets(resets) {}
  void credentialsChanged() override {
    ++resets;
    FlightHomeController::credentialsChanged();
  }

 private:
  int& resets;
};

}  // namespace testing_support
