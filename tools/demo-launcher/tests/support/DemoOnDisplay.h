#pragma once
// The launcher's demo as a person runs it on a display: demo-launcher with DISPLAY naming the test's own X server,
// its output read line by line, then its launcher's main window found on that screen once the demo's relay has
// heard from it.
#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "LauncherPlaces.h"

#include "XScreen.h"
#include "kit/core/ControlColors.h"
#include "kit/core/DynamicColor.h"
#include "support/ChildProcess.h"

// A caller on a KDE desktop in `look`: its home at `callerHome` holds the colour scheme such a desktop writes
// (kdeglobals, which Qt's look follows; Qt takes none without the buttons'), and the desktop's variables name it.
// None when the scheme could not be written.
std::optional<std::vector<testing_support::EnvChange>> kdeCallerDesktop(const QString& callerHome, Appearance look);

class DemoOnDisplay {
 public:
  // The device token of the demo's credential.
  static const QString deviceToken;

  // Starts the demo with its folder at `out` (made afresh) on `display`, for a caller whose screen has no scale and
  // whose desktop no look of its own but what `desktop` sets (the test's own environment has no say in them);
  // its launcher's main window is `windowSize`. `options` go to the demo as well (such as --data DIR).
  DemoOnDisplay(const std::string& display, const QString& out,
                const std::vector<testing_support::EnvChange>& desktop = {},
                QSize windowSize = LauncherPlaces::windowSize, const QStringList& options = {});

  // Waits for the demo's line saying the launcher starts, the launcher's main window on `screen` and the relay's
  // first request with the device's credential; false when one of them did not come (what is in `problem`).
  bool waitUntilShown(const XScreen& screen);

  testing_support::ChildProcess& process() { return demo; }
  pid_t pid() const { return demo.pid(); }
  // The launcher's main window and its process, once shown.
  QRect window;
  pid_t launcher = -1;
  std::string problem;
  const QSize windowSize;

  const QString out;
  QString relayLog() const { return out + QStringLiteral("/relay-requests.log"); }
  QString backendLog() const { return out + QStringLiteral("/backend-calls.log"); }
  QString desktopLog() const { return out + QStringLiteral("/desktop-events.log"); }

 private:
  testing_support::ChildProcess demo;
};

// Where `text`, drawn in `font` and `ink`, stands within `area` of the screen (screen coordinates), once two looks
// in a row find it at the same place; none when it does not within a minute.
std::optional<QPoint> waitForText(const XScreen& screen, const QString& text, const QFont& font, const QColor& ink,
                                  const QRect& area);

// The dark sheet (a question or a chooser) that stands at the top of `window`, below its title strip, once it is
// shown; none when none shows within a minute. The sheet's own ground is what texts on it are drawn over.
std::optional<QRect> waitForSheet(const XScreen& screen, const QRect& window);

// Where the title of the launcher's action button of `kind` stands within `area`, drawn in `appearance` (a page's
// light, a sheet's dark); none when it does not show within a minute.
std::optional<QPoint> waitForButton(const XScreen& screen, const QString& title, ActionButtonKind kind,
                                    Appearance appearance, const QRect& area);

// Where the title of an action button of `kind` stands on the dark sheet shown at the top of `window`, once both
// show; none when they do not within a minute.
std::optional<QPoint> waitForSheetButton(const XScreen& screen, const QRect& window, const QString& title,
                                         ActionButtonKind kind);
