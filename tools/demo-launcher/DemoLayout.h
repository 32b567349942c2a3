#pragma once
// The parts of the demo's folder that its data describes: the private home's files (the projects with their
// task and showcase folders, skills, client configurations, an Xcode project), the backend scenario with the
// home's real path in it, and the newer version of the bundle that the demo's update installs.
#include <QString>

#include <stdexcept>

// Copies the folder `from` with everything in it into `to` (made when missing). Throws std::runtime_error.
void copyTree(const QString& from, const QString& to);

// Writes the scenario at `from` to `to` with "$HOME" and "$DEMO" in its names and texts replaced by `home` and
// `demo`. Throws std::runtime_error for an unreadable or invalid scenario.
void writeFilledScenario(const QString& from, const QString& to, const QString& home, const QString& demo);

// The bundle's files, each linked (else copied) from the build into `into`'s Halvix.app, its Info.plist
// naming `version` when given. Throws std::runtime_error.
void layOutBundle(const QString& build, const QString& into, const QString& version = {});
