// What the demo holds against the replies its backend gave: a history session's count against its records and
// statistics, its records and plans against its own session, and the folders a plan names against the disk.
#include <gtest/gtest.h>

#include "DemoAgreement.h"

#include <QDir>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

BackendCall answered(const QString& arguments, const char* reply) {
  return {arguments.split(u' '), true, {}, QJsonDocument::fromJson(reply).object()};
}

// Two sessions and one record without a session, as the sidebar reads them.
const BackendCall kSessions = answered(
    QStringLiteral("app-history --action sessions --limit 50 --after 0"),
    R"({"available":true,"unassignedCount":1,"sessions":[{"scope":"s-a","sessionId":"sess-a","title":"A","count":2},
                                                          {"scope":"s-b","sessionId":"sess-b","title":"B","count":1}]})");

TEST(DemoAgreement, EachSessionsCountRecordsAndPlansAreItsOwnAndTheFoldersOfItsTasksExist) {
  QTemporaryDir home;
  const QString task = home.filePath(QStringLiteral("task"));
  ASSERT_TRUE(QDir().mkpath(task));
  const QByteArray detail = QStringLiteral(R"({"text":"…","taskDirectory":"%1","outputPath":"%2"})")
                                .arg(task, home.filePath("gone"))
                                .toUtf8();
  struct Case {
    const char* what;
    BackendCall call;
    const char* found;  // empty: agrees
  };
  const Case cases[] = {
      {"records as counted",
       answered("app-history --action list --scope s-a --limit 50 --after 0",
                R"({"records":[{"record":"r1","sessionId":"sess-a"},{"record":"r2","sessionId":"sess-a"}]})"),
       ""},
      {"a count its list does not hold",
       answered("app-history --action list --limit 50 --after 0 --scope s-b",
                R"({"records":[{"record":"r3","sessionId":"sess-b"},{"record":"r4","sessionId":"sess-b"}]})"),
       "会话历史: B counts 1 records, its list has 2"},
      {"a later page is not held against the count",
       answered("app-history --action list --scope s-a --limit 50 --after 2", R"({"records":[]})"), ""},
      {"another session's record",
       answered("app-history --action list --session @unassigned --limit 50 --after 0",
                R"({"records":[{"record":"r5","sessionId":"sess-a"}]})"),
       "会话历史: 未关联会话的记录 lists r5 of another session"},
      {"statistics whose total differs",
       answered("app-history --action statistics --limit 30 --after 0 --scope s-a",
                R"({"total":3,"tools":[{"tool":"act","count":3}]})"),
       "会话历史: A counts 2 records, its statistics 3"},
      {"tools that do not add up",
       answered("app-history --action statistics --limit 30 --after 0 --scope s-b",
                R"({"total":1,"tools":[{"tool":"act","count":2}]})"),
       "会话历史: the tools of B add up to 2, not 1"},
      {"another session's plan",
       answered("app-history --action plans --limit 50 --after 0 --scope s-b",
                R"({"plans":[{"record":"p1","sessionId":"sess-a"}]})"),
       "会话历史: B shows the plan p1 of another session"},
      {"a task folder that is not there",
       answered("app-history --action plan-detail --record p1 --after 0", detail.constData()), "which does not exist"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    const QStringList found = disagreements({kSessions, each.call});
    if (*each.found == '\0') {
      EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
    } else {
      ASSERT_EQ(found.size(), 1) << found.join(u'\n').toStdString();
      EXPECT_TRUE(found.first().contains(QString::fromUtf8(each.found))) << found.first().toStdString();
    }
  }
}

}  // namespace
