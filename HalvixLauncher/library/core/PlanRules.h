#pragma once
// Pure rules of the plans page: the texts of a list row, the continuation prompt with its JSON text, and the
// check a task or output folder passes before it is shown in the file manager.
#include <QJsonObject>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace plans {

// "goal", or "计划内容不可读".
QString rowTitle(const QJsonObject& entry);
// Time, then status and the unfinished mark for a project's records, or the account and snapshot count.
QString rowSubtitle(const QJsonObject& entry, bool projectSource, const QTimeZone& zone);

// The members as pretty-printed JSON with sorted keys: two-space indent, " : " between key and value, "/"
// written "\/", non-ASCII as UTF-8. None when a text is not valid UTF-16 (nothing can be written for it).
std::optional<QByteArray> sortedPrettyJson(const QList<std::pair<QString, QString>>& members);
// The prompt that asks an agent to continue a project task, or none when its JSON cannot be written.
std::optional<QString> resumePrompt(const QString& projectPath, const QString& taskDirectory,
                                    const QString& taskSessionId);

// True only for an existing directory reached without a symbolic link at its last component that is not an
// application bundle: only such a folder is shown in the file manager.
bool isPlainDirectory(const QString& path);

}  // namespace plans
