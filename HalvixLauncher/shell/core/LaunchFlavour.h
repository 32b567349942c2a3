#pragma once
// What the desktop application's launch depends on besides its code: the build (release, sandbox client,
// topology preview), the installed version, the process arguments and the variables the sandbox client reads.
// The running process makes one from its bundle; tests make their own.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

struct LaunchFlavour {
  bool sandboxClient = false;
  bool topologyPreview = false;
  QString installedVersion = QStringLiteral("\u2014");
  QString bundleIdentifier;
  QStringList arguments;
  QProcessEnvironment environment;

  // This process: its main bundle, its arguments and its environment.
  static LaunchFlavour current(const QStringList& arguments);

  // The sandbox client's HALVIX_SHELL_APPEARANCE is exactly "light".
  bool forcesLightAppearance() const;
  // The sandbox client's HALVIX_PAIRING_PREVIEW is exactly "1"; never read elsewhere.
  bool pairingPreview() const;
  // The sandbox client's HALVIX_SHELL_WIDTH, when usable.
  std::optional<double> shellWidth() const;
  // The sandbox client's HALVIX_SHELL_DIAGNOSTICS is exactly "1".
  bool shellDiagnostics() const;
  // Started again after an update, to wait for the browser extension.
  bool chromeExtensionReconnect() const;

 private:
  std::optional<QString> sandboxVariable(const char* name) const;
};
