#include "scenario.hpp"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>

#include <stdexcept>

namespace fake_relay {

Scenario loadScenario(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
  if (!document.isObject()) throw std::runtime_error("scenario is no JSON object: " + error.errorString().toStdString());
  const QJsonObject root = document.object();
  Scenario scenario;
  if (root.contains("now")) {
    const QDateTime now = QDateTime::fromString(root.value("now").toString(), Qt::ISODateWithMs);
    if (!now.isValid()) throw std::runtime_error("scenario \"now\" is no date-time");
    scenario.now = now.toUTC();
  }
  if (root.contains("clock_scale") || root.contains("start_ms")) {
    if (scenario.now) throw std::runtime_error("scenario \"now\" is fixed: no \"clock_scale\" or \"start_ms\" with it");
    scenario.clockScale = root.value("clock_scale").toDouble(1);
    if (!(scenario.clockScale > 0)) throw std::runtime_error("scenario \"clock_scale\" must be above 0");
    if (root.contains("start_ms")) {
      if (!root.value("start_ms").isDouble()) throw std::runtime_error("scenario \"start_ms\" is no number");
      scenario.clockStart = QDateTime::fromMSecsSinceEpoch(root.value("start_ms").toInteger(), Qt::UTC);
    }
  }
  scenario.routes = root.value("routes").toArray();
  scenario.devCommands = root.value("dev_commands").toArray();
  scenario.devScenarios = root.value("dev_scenarios").toArray();
  scenario.eventStream = root.value("event_stream").toObject();
  if (scenario.devScenarios.isEmpty()) {
    scenario.devScenarios.append(QJsonObject{{"id", "default"}, {"label", "默认"}});
  }
  return scenario;
}

QJsonValue withTimes(const QJsonValue& value, const QDateTime& now) {
  static const QRegularExpression pattern(QStringLiteral("^\\$now(?:([+-])(\\d+(?:\\.\\d+)?)(ms|s))?$"));
  if (value.isString()) {
    const QRegularExpressionMatch match = pattern.match(value.toString());
    if (!match.hasMatch()) return value;
    qint64 shift = 0;
    if (match.hasCaptured(1)) {
      const double amount = match.captured(2).toDouble() * (match.captured(3) == "s" ? 1000 : 1);
      shift = static_cast<qint64>(amount) * (match.captured(1) == "-" ? -1 : 1);
    }
    return now.addMSecs(shift).toString(Qt::ISODateWithMs);
  }
  if (value.isArray()) {
    QJsonArray array;
    for (const QJsonValue element : value.toArray()) array.append(withTimes(element, now));
    return array;
  }
  if (value.isObject()) {
    QJsonObject object;
    const QJsonObject source = value.toObject();
    for (auto member = source.begin(); member != source.end(); ++member) {
      object.insert(member.key(), withTimes(member.value(), now));
    }
    return object;
  }
  return value;
}

QJsonValue withRound(const QJsonValue& value, int round) {
  if (value.isString()) {
    QString text = value.toString();
    return text.replace(QStringLiteral("$round"), QString::number(round));
  }
  if (value.isArray()) {
    QJsonArray array;
    for (const QJsonValue element : value.toArray()) array.append(withRound(element, round));
    return array;
  }
  if (value.isObject()) {
    QJsonObject object;
    const QJsonObject source = value.toObject();
    for (auto member = source.begin(); member != source.end(); ++member) {
      object.insert(member.key(), withRound(member.value(), round));
    }
    return object;
  }
  return value;
}

}  // namespace fake_relay
