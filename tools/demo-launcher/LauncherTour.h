#pragma once
// The headless half of the launcher's demo: the launcher on a virtual X server, its main pages opened and one
// change made on each by clicking them as a user would, a picture of each grabbed from the screen and judged,
// then the launcher quit. Prints one line per picture.
#include "DemoSetting.h"

#include <QString>
#include <QStringList>

class LauncherTour {
 public:
  explicit LauncherTour(const DemoSetting& setting) : setting(setting) {}
  // True when every page was opened and changed as expected; what was not is in problems().
  bool run();
  const QStringList& problems() const { return found; }

 private:
  const DemoSetting& setting;
  QStringList found;
};
