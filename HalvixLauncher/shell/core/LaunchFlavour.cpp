#include "shell/core/LaunchFlavour.h"

#include "shell/core/AppBundle.h"
#include "shell/core/LauncherBuild.h"
#include "shell/core/ShellGeometry.h"

LaunchFlavour LaunchFlavour::current(const QStringList& arguments) {
  const AppBundle& bundle = AppBundle::main();
  LaunchFlavour flavour;
  flavour.sandboxClient = LauncherBuild::isSandboxClient(bundle);
  flavour.topologyPreview = LauncherBuild::isTopologyPreview(bundle);
  flavour.installedVersion = LauncherBuild::installedVersion(bundle);
  flavour.bundleIdentifier = bundle.identifier().value_or(QString());
  flavour.arguments = arguments;
  flavour.environment = QProcessEnvironment::systemEnvironment();
  return flavour;
}

std::optional<QString> LaunchFlavour::sandboxVariable(const char* name) const {
  const QString key = QString::fromLatin1(name);
  if (!sandboxClient || !environment.contains(key)) return std::nullopt;
  return environment.value(key);
}

bool LaunchFlavour::forcesLightAppearance() const {
  return sandboxVariable("HALVIX_SHELL_APPEARANCE") == QStringLiteral("light");
}

bool LaunchFlavour::pairingPreview() const { return sandboxVariable("HALVIX_PAIRING_PREVIEW") == QStringLiteral("1"); }

std::optional<double> LaunchFlavour::shellWidth() const {
  return ShellGeometry::shellWidthOverride(sandboxVariable("HALVIX_SHELL_WIDTH"));
}

bool LaunchFlavour::shellDiagnostics() const {
  return sandboxVariable("HALVIX_SHELL_DIAGNOSTICS") == QStringLiteral("1");
}

bool LaunchFlavour::chromeExtensionReconnect() const {
  return arguments.contains(QStringLiteral("--chrome-extension-reconnect"));
}
