#pragma once
// Whether what the demo's backend told the launcher agrees with itself, as a page shows it side by side: each
// history session's record count with the records its list and statistics give, its records and plans its
// own, and the task and showcase folders of the plans real folders that the launcher can open.
#include "DemoLogs.h"

#include <QList>
#include <QStringList>

// One line for each disagreement among the replies of `calls`; empty when they agree.
QStringList disagreements(const QList<BackendCall>& calls);
