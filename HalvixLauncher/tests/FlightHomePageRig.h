#pragma once
// What every offscreen test of the flight home page starts from: the stepped clock and manual scheduler, a
// recording owner, private user defaults and credential files, and the page's set-up pointing at them.
#include <QSettings>
#include <QTemporaryDir>

#include "FlightHomeTestSupport.h"
#include "KitTestSupport.h"
#include "home/FlightHomePage.h"

namespace flight_home_testing {

class FlightHomePageRig : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ::ensureApplication(); }

  // The page's set-up on this rig; `withOwner` may be none.
  FlightHomePage::Setup pageSetup(FlightHomeOwner* withOwner) {
    FlightHomePage::Setup setup;
    setup.owner = withOwner;
    setup.defaults = &settings;
    setup.environment.clock = &clock;
    setup.environment.scheduler = &scheduler;
    return setup;
  }

  SteppedClock clock;
  ManualScheduler scheduler{clock};
  RecordingHomeOwner owner;
  QTemporaryDir folder;
  QSettings settings{folder.filePath("defaults.ini"), QSettings::IniFormat};
  testing_support::CredentialFiles files;
};

}  // namespace flight_home_testing
