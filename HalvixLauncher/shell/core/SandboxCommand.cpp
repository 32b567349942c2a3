#include "shell/core/SandboxCommand.h"

#include <QJsonArray>
#include <QJsonDocument>

QByteArray sandboxCommandRequestBody(const QStringList& arguments) {
  return QJsonDocument(QJsonObject{{QStringLiteral("arguments"), QJsonArray::fromStringList(arguments)}})
      .toJson(QJsonDocument::Compact);
}

CommandOutcome sandboxCommandOutcome(const std::optional<QJsonObject>& reply, int httpStatus) {
  return CommandOutcome{httpStatus == 200 ? 0 : 1, reply,
                        httpStatus == 400 ? QStringLiteral("SANDBOX_UNSUPPORTED") : QStringLiteral("SANDBOX_UNAVAILABLE")};
}

CommandOutcome sandboxUnavailableOutcome() {
  return CommandOutcome{1, std::nullopt, QStringLiteral("SANDBOX_UNAVAILABLE")};
}
