#pragma once
// Opening an application "as a new instance": its executable started by absolute path with an argument array,
// in a session of its own, with its standard streams on the null device and no other descriptor inherited,
// and not a child of this process (so it outlives it and never becomes a zombie here).
#include <QString>
#include <QStringList>

// True once the program has been replaced by the new executable; false when it could not be started.
bool startDetachedInstance(const QString& executable, const QStringList& arguments);
