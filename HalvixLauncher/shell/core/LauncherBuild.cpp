#include "shell/core/LauncherBuild.h"

#include <cstdlib>
#include <cstring>

namespace LauncherBuild {
namespace {

bool environmentIsOne(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && std::strcmp(value, "1") == 0;
}

bool identifierIs(const AppBundle& bundle, const char* identifier) {
  const auto actual = bundle.identifier();
  return actual && *actual == QLatin1String(identifier);
}

}  // namespace

bool sandboxGuardRefuses(const AppBundle& bundle) {
  return identifierIs(bundle, kSandboxIdentifier) && !environmentIsOne("HALVIX_SANDBOX_CLIENT");
}

bool isSandboxClient(const AppBundle& bundle) {
  return identifierIs(bundle, kSandboxIdentifier) && environmentIsOne("HALVIX_SANDBOX_CLIENT");
}

bool isTopologyPreview(const AppBundle& bundle) {
  return identifierIs(bundle, kPreviewIdentifier) && environmentIsOne("HALVIX_TOPOLOGY_PREVIEW");
}

QString installedVersion(const AppBundle& bundle) {
  return bundle.infoString(QStringLiteral("CFBundleShortVersionString")).value_or(QStringLiteral("\u2014"));
}

bool bundleIsValid(const AppBundle& bundle) {
  return identifierIs(bundle, kReleaseIdentifier) &&
         bundle.infoString(QStringLiteral("CFBundleName")) == QStringLiteral("Halvix") &&
         bundle.hasResource(QStringLiteral("Halvix"), QStringLiteral("icns"));
}

}  // namespace LauncherBuild
