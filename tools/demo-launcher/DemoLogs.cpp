#include "DemoLogs.h"

#include "scenario.hpp"
#include "turns.hpp"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <string>
#include <vector>

namespace {

QList<QJsonObject> jsonLines(const QString& path) {
  QList<QJsonObject> lines;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return lines;
  while (!file.atEnd()) {
    const QJsonDocument line = QJsonDocument::fromJson(file.readLine());
    if (line.isObject()) lines << line.object();
  }
  return lines;
}

QStringList argumentsOf(const QJsonObject& call) {
  QStringList arguments;
  const QJsonArray argv = call.value("argv").toArray();
  for (qsizetype i = 1; i < argv.size(); ++i) arguments << argv.at(i).toString();  // after the program itself
  return arguments;
}

// The calls of the log with how each ended, matched by process id.
QList<BackendCall> loggedCalls(const QString& logPath) {
  QList<BackendCall> calls;
  QHash<qint64, qsizetype> running;
  for (const QJsonObject& entry : jsonLines(logPath)) {
    const QString kind = entry.value("kind").toString();
    const qint64 pid = entry.value("pid").toInteger();
    if (kind == QLatin1String("call")) {
      running.insert(pid, calls.size());
      BackendCall call;
      call.arguments = argumentsOf(entry);
      call.calledAt = entry.value("at").toInteger();
      calls.append(call);
    } else if (kind == QLatin1String("answered") && running.contains(pid)) {
      BackendCall& call = calls[running.take(pid)];
      call.answered = true;
      call.refusal = entry.value("code").toString();
      call.answeredAt = entry.value("at").toInteger();
    }
  }
  return calls;
}

bool carriesToken(const QJsonObject& relayRequest, const QString& deviceToken) {
  return relayRequest.value("headers").toObject().value("authorization").toString() ==
         QStringLiteral("Bearer ") + deviceToken;
}

}  // namespace

QList<BackendCall> backendCalls(const QString& scenarioPath, const QString& logPath) {
  QList<BackendCall> calls = loggedCalls(logPath);
  std::vector<std::vector<std::string>> arguments;
  for (const BackendCall& call : calls) {
    std::vector<std::string> each;
    for (const QString& argument : call.arguments) each.push_back(argument.toStdString());
    arguments.push_back(std::move(each));
  }
  try {
    const std::vector<fake_cli::Turn> turns =
        fake_cli::replay(fake_cli::load_scenario(scenarioPath.toStdString()), arguments);
    for (qsizetype i = 0; i < calls.size(); ++i) {
      const fake_cli::Turn& turn = turns[std::size_t(i)];
      if (!turn.answer.is_object()) continue;
      for (const nlohmann::json& step : turn.answer.value("steps", nlohmann::json::array())) {
        if (!step.contains("json")) continue;
        const auto reply = fake_cli::render(step["json"], turn.arguments, turn.state);
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(reply ? reply->dump() : ""));
        if (document.isObject()) calls[i].reply = document.object();
        break;
      }
    }
  } catch (const std::exception&) {
    // The fake refused these calls with FAKE_SCENARIO_INVALID, which the log already tells.
  }
  return calls;
}

qsizetype loggedCallCount(const QString& logPath) { return loggedCalls(logPath).size(); }

std::optional<qsizetype> answeredCallFrom(const QString& logPath, const QStringList& prefix, qsizetype from) {
  const QList<BackendCall> calls = loggedCalls(logPath);
  for (qsizetype i = from; i < calls.size(); ++i) {
    if (calls[i].answered && calls[i].arguments.mid(0, prefix.size()) == prefix) return i;
  }
  return std::nullopt;
}

QStringList refusedCalls(const QList<BackendCall>& calls) {
  QStringList refused;
  for (const BackendCall& call : calls) {
    if (call.refusal == QLatin1String("FAKE_UNSCRIPTED")) {
      refused << QStringLiteral("the demo's backend had no answer for: ") + call.arguments.join(u' ');
    } else if (!call.refusal.isEmpty()) {
      refused << QStringLiteral("the demo's backend answered %1 to: %2").arg(call.refusal, call.arguments.join(u' '));
    }
  }
  refused.removeDuplicates();
  return refused;
}

RelayTraffic relayTraffic(const QString& logPath, const QString& deviceToken) {
  RelayTraffic traffic;
  for (const QJsonObject& request : jsonLines(logPath)) {
    const QString path = request.value("path").toString();
    if (path == QLatin1String("/api/desktop/topology")) ++traffic.topologyRequests;
    if (path == QLatin1String("/api/desktop/events")) ++traffic.eventPolls;
    if (!carriesToken(request, deviceToken)) ++traffic.unauthorised;
  }
  return traffic;
}

QList<qint64> credentialedRequestTimes(const QString& logPath, const QString& deviceToken, const QString& path) {
  QList<qint64> times;
  for (const QJsonObject& request : jsonLines(logPath)) {
    if (carriesToken(request, deviceToken) && (path.isEmpty() || request.value("path").toString() == path))
      times << request.value("at").toInteger();
  }
  return times;
}

QStringList revealedFolders(const QString& logPath) {
  QStringList folders;
  for (const QJsonObject& entry : jsonLines(logPath)) {
    if (entry.value("kind").toString() == QLatin1String("revealFile") && entry.value("revealed").toBool())
      folders << entry.value("path").toString();
  }
  return folders;
}
