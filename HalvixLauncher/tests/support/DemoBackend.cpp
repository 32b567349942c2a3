#include "support/DemoBackend.h"

#include <QFile>
#include <QJsonDocument>

namespace testing_support {

QJsonObject demoBackend(const QString& home, const QString& demo) {
  QFile file(QStringLiteral(HALVIX_SOURCE_DIR "/tools/demo-launcher/data/backend.json"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  QString text = QString::fromUtf8(file.readAll());
  text.replace(QStringLiteral("$HOME"), home).replace(QStringLiteral("$DEMO"), demo);
  return QJsonDocument::fromJson(text.toUtf8()).object();
}

}  // namespace testing_support
