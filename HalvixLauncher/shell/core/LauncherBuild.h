#pragma once
// Which build of the launcher this is, read from its bundle and environment: release, the development
// sandbox client or the topology preview, and the installed version.
#include "shell/core/AppBundle.h"

#include <QString>

namespace LauncherBuild {

inline constexpr char kReleaseIdentifier[] = "com.halvix.cli";
inline constexpr char kSandboxIdentifier[] = "com.halvix.cli.dev.sandbox";
inline constexpr char kPreviewIdentifier[] = "com.halvix.cli.dev.preview";

// A sandbox build started without HALVIX_SANDBOX_CLIENT=1 must not run in any mode.
bool sandboxGuardRefuses(const AppBundle& bundle);
bool isSandboxClient(const AppBundle& bundle);
bool isTopologyPreview(const AppBundle& bundle);
// CFBundleShortVersionString, or an em dash when it is missing or not a string.
QString installedVersion(const AppBundle& bundle);
// A release bundle named "Halvix" with its icon.
bool bundleIsValid(const AppBundle& bundle);

}  // namespace LauncherBuild
