#pragma once
// Runs a device wake tool by fork and exec with an argument array (no shell), the null device on all three
// standard streams, and waits until it exits: it is never cut short. Blocks; call it off the main thread.
#include <QString>
#include <QStringList>

// True exactly when the tool started and exited with status 0.
bool runWakeTool(const QString& executable, const QStringList& arguments);
