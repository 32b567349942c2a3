#pragma once
// The launcher as it ships: every area with its real controller, each from the folder that owns it. This is the
// one place that knows every area, so it stands above all of them, beside main.cpp; the shell and the areas know
// one another only through the interfaces of shell/LauncherAreas.h.
#include "shell/HalvixLauncher.h"

#include <QStringList>

// The real controller of every area.
LauncherAreaFactory standardLauncherAreas();

// The running launcher's surroundings (LauncherEnvironment::current) with the real areas.
LauncherEnvironment standardLauncherEnvironment(const QStringList& arguments);
