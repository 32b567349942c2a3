#pragma once
// Everything the launcher's demo runs in, under one folder of the build: a copy of the built bundle with the
// fake backend as its halvix-cli (and a newer version of it for the demo's update), a private home (the files
// of data/home, the device credential the fake relay accepts, the launcher's own settings), the backend
// scenario with that home in its paths and the logs. Of the caller's home only the desktop's look files are read
// (CallerEnvironment.h), and nothing is written. Its private temporary folder lies directly under /tmp, whatever
// TMPDIR and the folder are: the launcher's socket there must fit a socket's path, or it would move to the
// per-user directory where another launcher of the same build may answer. It is removed when the demo ends,
// after what the demo started (DemoProcesses.h).
#include "CallerEnvironment.h"

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <stdexcept>

struct DemoPaths {
  QString build;     // the build folder: Halvix.app and the tools
  QString data;      // the demo's scenarios: backend.json, relay.json, desktop.json
  QString out;       // where the demo keeps its bundle, home, logs and pictures
  QString backendScenario;  // the fake backend's scenario (default: data/backend.json), "$HOME" and "$DEMO" in it
                            // standing for the private home and the demo's folder
};

class DemoSetting {
 public:
  // Lays the folder out afresh (an earlier run's folder is replaced) for a launcher shown on `screen`. Throws
  // std::runtime_error.
  DemoSetting(DemoPaths paths, LauncherScreen screen);

  const DemoPaths& paths() const { return where; }
  QString launcher() const;
  QString fakeRelay() const;
  QString relayScenario() const;
  QString home() const;
  // The backend scenario as laid out, with the home's and the folder's paths filled in.
  QString backendScenario() const;
  QString backendLog() const;
  // The simulated desktop's event log: folders revealed, applications and addresses opened.
  QString desktopLog() const;
  QString relayLog() const;
  QString launcherLog() const;

  // The device credential the demo's account service issues when this Mac is paired (again): the backend
  // scenario's pairing writes it into the home, and its logout and uninstall remove it from there.
  QString issuedCredential() const;
  // Writes the device credential that points the launcher's relay client at the fake relay on this port, into
  // the home (the Mac starts paired) and as the one issued.
  void writeCredential(quint16 relayPort) const;
  // The launcher's environment: what it keeps of the caller's on its screen (CallerEnvironment.h), the private
  // home and temporary folder, the fake backend's scenario and log, the simulated desktop with one permission
  // missing; DISPLAY as given.
  QProcessEnvironment launcherEnvironment(const QString& display) const;

 private:
  DemoPaths where;
  LauncherScreen screen;
  QTemporaryDir temporary{QStringLiteral("/tmp/halvix-demo-XXXXXX")};
};

// A path below the working folder as the caller would type it, any other in full.
QString shownPath(const QString& path);
