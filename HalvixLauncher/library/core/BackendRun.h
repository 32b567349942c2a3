#pragma once
// The `run` callback the history, plans and library pages receive: runs one backend command (arguments
// without the program) and calls the completion once, on the main thread, with the exit status, the reply
// object (none when the output was not one JSON object) and the error code. A run counts as successful only
// with status 0 and a reply.
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

using BackendCompletion =
    std::function<void(std::int32_t status, const std::optional<QJsonObject>& reply, const QString& code)>;
using BackendRun = std::function<void(const QStringList& arguments, BackendCompletion completion)>;

inline bool backendSucceeded(std::int32_t status, const std::optional<QJsonObject>& reply) {
  return status == 0 && reply.has_value();
}
