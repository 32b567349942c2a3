#include "DemoAgreement.h"

#include <QFileInfo>
#include <QHash>
#include <QJsonArray>

namespace {

// A session of the history's sidebar: what it shows as its count, and which records and plans are its own.
struct Session {
  QString label;
  qint64 count = 0;
  QString sessionId;  // empty for the records without a session
};

constexpr char kUnassigned[] = "@unassigned";

QString optionValue(const QStringList& arguments, const QString& option) {
  const qsizetype at = arguments.indexOf(option);
  return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
}

bool isAction(const BackendCall& call, const char* command, const char* action) {
  return call.arguments.value(0) == QLatin1String(command) &&
         optionValue(call.arguments, QStringLiteral("--action")) == QLatin1String(action);
}

// The session a history call asks about: its "--scope", or the records without a session.
QString scopeOf(const BackendCall& call) {
  const QString scope = optionValue(call.arguments, QStringLiteral("--scope"));
  if (!scope.isEmpty()) return scope;
  return optionValue(call.arguments, QStringLiteral("--session")) == QLatin1String(kUnassigned)
             ? QString::fromLatin1(kUnassigned)
             : QString();
}

QHash<QString, Session> sessionsOf(const QList<BackendCall>& calls) {
  QHash<QString, Session> sessions;
  for (const BackendCall& call : calls) {
    if (!call.reply || !isAction(call, "app-history", "sessions")) continue;
    for (const QJsonValue& value : call.reply->value("sessions").toArray()) {
      const QJsonObject session = value.toObject();
      QString label = session.value("title").toString();
      if (label.isEmpty()) label = session.value("firstMessage").toString();
      if (label.isEmpty()) label = session.value("scope").toString();
      sessions.insert(session.value("scope").toString(),
                      {label, session.value("count").toInteger(), session.value("sessionId").toString()});
    }
    sessions.insert(QString::fromLatin1(kUnassigned),
                    {QStringLiteral("未关联会话的记录"), call.reply->value("unassignedCount").toInteger(), QString()});
  }
  return sessions;
}

// A whole first page: the one a count can be held against.
bool wholeFirstPage(const BackendCall& call) {
  return optionValue(call.arguments, QStringLiteral("--after")) == QLatin1String("0") &&
         !call.reply->value("hasMore").toBool();
}

void checkRecords(const BackendCall& call, const Session& session, QStringList& found) {
  const QJsonArray records = call.reply->value("records").toArray();
  if (wholeFirstPage(call) && records.size() != session.count) {
    found << QStringLiteral("会话历史: %1 counts %2 records, its list has %3")
                 .arg(session.label)
                 .arg(session.count)
                 .arg(records.size());
  }
  for (const QJsonValue& record : records) {
    if (record.toObject().value("sessionId").toString() != session.sessionId) {
      found << QStringLiteral("会话历史: %1 lists %2 of another session")
                   .arg(session.label, record.toObject().value("record").toString());
    }
  }
}

void checkStatistics(const BackendCall& call, const Session& session, QStringList& found) {
  const qint64 total = call.reply->value("total").toInteger();
  qint64 sum = 0;
  for (const QJsonValue& tool : call.reply->value("tools").toArray()) sum += tool.toObject().value("count").toInteger();
  if (total != session.count) {
    found << QStringLiteral("会话历史: %1 counts %2 records, its statistics %3")
                 .arg(session.label)
                 .arg(session.count)
                 .arg(total);
  }
  if (wholeFirstPage(call) && sum != total)
    found << QStringLiteral("会话历史: the tools of %1 add up to %2, not %3").arg(session.label).arg(sum).arg(total);
}

void checkPlans(const BackendCall& call, const Session& session, QStringList& found) {
  for (const QJsonValue& plan : call.reply->value("plans").toArray()) {
    if (plan.toObject().value("sessionId").toString() != session.sessionId) {
      found << QStringLiteral("会话历史: %1 shows the plan %2 of another session")
                   .arg(session.label, plan.toObject().value("record").toString());
    }
  }
}

void checkTaskFolders(const BackendCall& call, QStringList& found) {
  for (const char* key : {"taskDirectory", "outputPath"}) {
    const QString folder = call.reply->value(QLatin1String(key)).toString();
    if (!folder.isEmpty() && !QFileInfo(folder).isDir())
      found << QStringLiteral("任务计划: %1 names the folder %2, which does not exist")
                   .arg(call.arguments.join(u' '), folder);
  }
}

}  // namespace

QStringList disagreements(const QList<BackendCall>& calls) {
  const QHash<QString, Session> sessions = sessionsOf(calls);
  QStringList found;
  for (const BackendCall& call : calls) {
    if (!call.reply) continue;
    const QString scope = scopeOf(call);
    if (sessions.contains(scope)) {
      if (isAction(call, "app-history", "list")) checkRecords(call, sessions.value(scope), found);
      if (isAction(call, "app-history", "statistics")) checkStatistics(call, sessions.value(scope), found);
      if (isAction(call, "app-history", "plans")) checkPlans(call, sessions.value(scope), found);
    }
    if (isAction(call, "app-history", "plan-detail") || isAction(call, "app-project-history", "detail"))
      checkTaskFolders(call, found);
  }
  found.removeDuplicates();
  return found;
}
