#pragma once
// Fixed texts of the update, restart and uninstall flows: the two error tables that turn a backend code into
// a sentence, and the interruption question asked before a restart.
#include <QString>
#include <QStringList>

#include <cstdint>

// The update flow's failure sentence for `code` (without the code); `installing` covers download, install and
// the final checks, otherwise the check step.
QString updateErrorMessage(const QString& code, bool installing);
// The status line of an update failure: the sentence, then the code in full-width parentheses.
QString updateErrorLine(const QString& code, bool installing);
// The update row's short word for a failure.
QString updateErrorSummary(bool installing);

// The status line of a failed restart or capability switch.
QString lifecycleErrorLine(const QString& code);

// The question asked before a restart interrupts work: "仍要重启吗？" with what is in progress.
struct InterruptionQuestion {
  QString title, message, primary;
};
InterruptionQuestion interruptionQuestion(std::int64_t requests, std::int64_t appSessions);

// The question asked before an uninstall.
struct UninstallQuestion {
  QString title, message;
};
UninstallQuestion uninstallQuestion();

// The status line after an uninstall that did not clean everything.
QString uninstallIncompleteLine(std::int32_t status, const QString& code, const QStringList& preserved);

// "(code)" in full-width parentheses.
QString fullWidthParenthesised(const QString& code);
