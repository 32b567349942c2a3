// The history page end to end: the real delegate (offscreen) with the history controller reading the fake
// halvix-cli of a temporary bundle through the delegate's `run`: session pages, enrichment, statistics,
// records and a two-page detail, each checked against the fake's call log and what the page shows.
#include <gtest/gtest.h>
#include "support/QtPrinting.h"

#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include "KitTestSupport.h"
#include "kit/KitLabel.h"
#include "kit/SelectableLabel.h"
#include "library/HistoryOutline.h"
#include "library/HistoryRecordsTable.h"
#include "library/LocalHistoryController.h"
#include "library/LocalPlansController.h"
#include "shell/HalvixLauncher.h"
#include "support/BundleLauncher.h"
#include "support/InsideBundle.h"
#include "support/TempBundle.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

const char kScratchVariable[] = "HALVIX_HISTORY_SCRATCH";

TempBundle& bundle() { return adoptedBundle(kScratchVariable); }

QJsonObject reply(const QString& argv, const char* json, int exitStatus = 0) {
  return scripted(argv.split(u' '), {answer({out(QString::fromUtf8(json))}, exitStatus)});
}

// The history page's calls to the fake backend (the lifecycle's own checks left out).
std::vector<QStringList> loggedArguments() {
  std::vector<QStringList> calls;
  for (const QStringList& arguments : bundle().loggedArguments())
    if (arguments.value(0) == QLatin1String("app-history")) calls.push_back(arguments);
  return calls;
}

struct Launcher {
  explicit Launcher(const QJsonArray& commands) {
    LauncherEnvironment environment = bundleLauncherEnvironment(bundle(), commands);
    delegate = std::make_unique<HalvixLauncher>(std::move(environment));
    delegate->applicationDidFinishLaunching();
  }
  LocalHistoryController& history() { return static_cast<LocalHistoryController&>(*delegate->historyController()); }
  std::unique_ptr<HalvixLauncher> delegate;
};

class HistoryPage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ensureApplication(); }
};

const QString kSessionPage = QStringLiteral("app-history --action sessions --limit 50 --after 0");

TEST_F(HistoryPage, SessionsEnrichmentStatisticsRecordsAndDetailThroughTheBackend) {
  const QString detail = QStringLiteral(R"({"output":{"structuredContent":{"change":{"textAvailable":true,"removedText":"","addedText":"done"}}}})");
  const QJsonObject firstDetail{{"text", detail.left(30)}, {"nextOffset", 30}, {"hasMore", true}};
  const QJsonObject secondDetail{{"text", detail.mid(30)}, {"nextOffset", detail.size()}};
  Launcher launcher({
      reply(kSessionPage, R"({"available":true,"unassignedCount":2,"sessions":[
        {"scope":"s1","sessionId":"one","latestAt":1773126000000,"title":"修复登录"},
        {"scope":"s2","sessionId":"two","latestAt":1773000000000,"projectPath":"/p/site"}]})"),
      reply("app-history --action list --scope s1 --limit 50 --after 0",
            R"({"available":true,"records":[{"record":"r1","requestId":"q1","folderName":"web","tool":"act","executionPhase":"terminal"}]})"),
      reply("app-history --action list --scope s2 --limit 50 --after 0", R"({"available":false})"),
      reply("app-history --action statistics --limit 30 --after 0 --scope s1",
            R"({"available":true,"total":4,"tools":[{"tool":"act","count":3},{"tool":"observe","count":1}]})"),
      reply("app-history --action list --limit 50 --after 0 --scope s1",
            R"({"available":true,"records":[{"record":"r1","tool":"act","executionPhase":"terminal"}],"nextOffset":1})"),
      reply("app-history --action detail --record r1 --after 0", QJsonDocument(firstDetail).toJson(QJsonDocument::Compact).constData()),
      reply("app-history --action detail --record r1 --after 30", QJsonDocument(secondDetail).toJson(QJsonDocument::Compact).constData()),
  });
  LocalHistoryController& history = launcher.history();
  launcher.delegate->openHistory();
  ASSERT_TRUE(QTest::qWaitFor([&] { return history.rules().sessionDetails().contains("s1"); }, 30000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return loggedArguments().size() >= 3; }, 30000));
  const auto* s1 = history.rules().treeByScope().value("s1");
  ASSERT_NE(s1, nullptr);
  EXPECT_EQ(s1->parent->name, QStringLiteral("web"));
  EXPECT_EQ(history.rules().treeByScope().value("s2")->parent->name, QStringLiteral("site"));
  EXPECT_NE(history.rules().treeByScope().value(QStringLiteral("@unassigned")), nullptr);

  history.outline()->click(s1);
  EXPECT_EQ(history.outline()->selectedNode(), s1);
  // The session's plans show embedded: no heading or source bar of their own, the session's header.
  LocalPlansController& plans = history.sessionPlans();
  EXPECT_TRUE(plans.view()->isVisibleTo(history.view()));
  EXPECT_FALSE(plans.headingView()->isVisibleTo(plans.view()));
  EXPECT_FALSE(plans.sourceBar()->isVisibleTo(plans.view()));
  EXPECT_EQ(plans.listHeaderTitle(), QStringLiteral("当前会话的任务计划"));
  EXPECT_EQ(plans.rules().page().sourceLabel, QStringLiteral("当前会话的任务计划"));
  EXPECT_EQ(plans.view()->height(), 430);
  ASSERT_TRUE(QTest::qWaitFor([&] { return history.rules().page().statisticsText.startsWith(QStringLiteral("共 4")); }, 30000));
  EXPECT_EQ(history.rules().page().statisticsText, QStringLiteral("共 4 条已保存记录\nact × 3   ·   observe × 1"));
  history.rules().toggleRecords();
  ASSERT_TRUE(QTest::qWaitFor([&] { return history.rules().rows().size() == 1; }, 30000));
  EXPECT_EQ(history.rules().page().status, QStringLiteral("按记录时间从新到旧 · 已显示 1 条。"));
  history.table()->selectRow(0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return history.rules().page().detailMoreShown; }, 30000));
  EXPECT_EQ(history.rules().page().detailText, detail.left(30));
  history.rules().loadMoreDetail();
  ASSERT_TRUE(QTest::qWaitFor([&] { return history.rules().page().detailText.startsWith(QStringLiteral("文件变更片段")); }, 30000));
  EXPECT_TRUE(history.rules().page().detailText.contains(QStringLiteral("变更前：\n（空）\n\n变更后：\ndone")));

  std::vector<QStringList> calls = loggedArguments();
  // The session's plans, embedded in the page, are read beside its statistics, in either order.
  const auto plansCall = std::find(calls.begin(), calls.end(),
                               QStringList{"app-history", "--action", "plans", "--limit", "50", "--after", "0", "--scope", "s1"});
  ASSERT_NE(plansCall, calls.end());
  calls.erase(plansCall);
  const std::vector<QStringList> expected{
      kSessionPage.split(u' '),
      QStringList{"app-history", "--action", "list", "--scope", "s1", "--limit", "50", "--after", "0"},
      QStringList{"app-history", "--action", "list", "--scope", "s2", "--limit", "50", "--after", "0"},
      QStringList{"app-history", "--action", "statistics", "--limit", "30", "--after", "0", "--scope", "s1"},
      QStringList{"app-history", "--action", "list", "--limit", "50", "--after", "0", "--scope", "s1"},
      QStringList{"app-history", "--action", "detail", "--record", "r1", "--after", "0"},
      QStringList{"app-history", "--action", "detail", "--record", "r1", "--after", "30"},
  };
  EXPECT_EQ(calls, expected);
}

// The page is made when it is first shown (the shell otherwise makes it once its window is up). What reached it
// before, a chosen session's records and the session its plans read, is on it when it shows.
TEST_F(HistoryPage, APageMadeOnFirstShowTakesTheRecordsAndPlansThatCameBefore) {
  const QHash<QString, QString> replies{
      {kSessionPage, R"({"available":true,"sessions":[{"scope":"s1","sessionId":"sess-7f3a","latestAt":1773126000000,"title":"修复登录"}]})"},
      {"app-history --action list --scope s1 --limit 50 --after 0", R"({"available":true,"records":[]})"},
      {"app-history --action list --limit 50 --after 0 --scope s1", R"({"available":true,"records":[
        {"record":"r1","tool":"observe","folderName":"web","folderPath":"/Users/lin/code/web","sessionId":"sess-7f3a"},
        {"record":"r2","tool":"act","folderName":"api","folderPath":"/Users/lin/code/api","sessionId":"sess-7f3a"}]})"},
  };
  QStringList calls;
  // The backend answers on a later turn of the event loop, as the real one does.
  const RunClosure run = [&](const QStringList& arguments, CliCompletion completion) {
    calls << arguments.join(u' ');
    const QString answer = replies.value(arguments.join(u' '), QStringLiteral(R"({"available":true})"));
    QTimer::singleShot(0, [answer, completion = std::move(completion)] {
      completion(0, QJsonDocument::fromJson(answer.toUtf8()).object(), QString());
    });
  };
  LocalHistoryController history(run, [] {}, [] {});
  history.loadSessions(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return history.rules().treeByScope().contains("s1"); }, 30000));
  history.outline()->click(history.rules().treeByScope().value("s1"));
  history.rules().toggleRecords();
  ASSERT_TRUE(QTest::qWaitFor([&] { return history.rules().rows().size() == 2; }, 30000));
  EXPECT_TRUE(history.view()->findChildren<QWidget*>().isEmpty()) << "made before it was shown";
  EXPECT_FALSE(calls.join(u'\n').contains(QStringLiteral("--action plans"))) << "the plans read before the page was made";

  history.view()->resize(700, 900);
  history.view()->show();
  HistoryRecordsTable* table = history.table();
  EXPECT_TRUE(table->isVisible());
  EXPECT_EQ(table->sizeHint().height(), 2 * HistoryRecordsTable::rowHeight);
  EXPECT_EQ(history.sessionPlans().rules().sessionScope(), std::optional<QString>(QStringLiteral("s1")));
  EXPECT_TRUE(history.sessionPlans().view()->isVisibleTo(history.view()));
  EXPECT_TRUE(QTest::qWaitFor([&] { return calls.contains(QStringLiteral("app-history --action plans --limit 50 --after 0 --scope s1")); }, 30000));
  // The page's texts are the rules' state from before it was made.
  const QString project = history.rules().page().filterProject;
  const QList<KitLabel*> labels = history.view()->findChildren<KitLabel*>();
  EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](KitLabel* label) { return label->isVisible() && label->text() == project; }))
      << project.toStdString();
}

// The first position of a label's first line at or after `index`: where a pointer lands on that character.
QPoint pointAt(const SelectableLabel* label, int index) {
  for (int x = 0; x < label->width(); ++x) {
    if (label->positionAt(QPointF(x, 6)) >= index) return {x, 6};
  }
  return {label->width() - 1, 6};
}

SelectableLabel* labelShowing(QWidget* page, const QString& text) {
  for (SelectableLabel* label : page->findChildren<SelectableLabel*>()) {
    if (label->text() == text && label->isVisible()) return label;
  }
  return nullptr;
}

TEST_F(HistoryPage, ArrowKeysMoveThroughTheRecordsAndTheFactsCanBeSelectedAndCopied) {
  Launcher launcher({
      // Paired: no pairing card lies over the page (Tab passes no control it covers).
      reply("pairing-account", R"({"status":"PAIRED","account":{"displayName":"Lin"}})"),
      reply(kSessionPage, R"({"available":true,"sessions":[{"scope":"s1","sessionId":"sess-7f3a","latestAt":1773126000000,"title":"修复登录"}]})"),
      reply("app-history --action list --scope s1 --limit 50 --after 0", R"({"available":true,"records":[]})"),
      reply("app-history --action statistics --limit 30 --after 0 --scope s1", R"({"available":true,"total":3,"tools":[{"tool":"act","count":3}]})"),
      reply("app-history --action list --limit 50 --after 0 --scope s1", R"({"available":true,"nextOffset":3,"records":[
        {"record":"r1","tool":"observe","folderName":"web","folderPath":"/Users/lin/code/web","machineName":"Studio","machineId":"mac-0042","sessionId":"sess-7f3a"},
        {"record":"r2","tool":"act","folderName":"api","folderPath":"/Users/lin/code/api","machineName":"Studio","machineId":"mac-0042","sessionId":"sess-7f3a"},
        {"record":"r3","tool":"act","folderName":"cli","folderPath":"/Users/lin/code/cli","machineName":"Studio","machineId":"mac-0042","sessionId":"sess-7f3a"}]})"),
      reply("app-history --action detail --record r1 --after 0", R"({"text":"one"})"),
      reply("app-history --action detail --record r2 --after 0", R"({"text":"two"})"),
      reply("app-history --action detail --record r3 --after 0", R"({"text":"three"})"),
  });
  LocalHistoryController& history = launcher.history();
  launcher.delegate->openHistory();
  QWidget* window = launcher.delegate->window();
  window->show();
  QApplication::setActiveWindow(window);
  ASSERT_TRUE(QTest::qWaitFor([&] { return launcher.delegate->pairingView()->isHidden(); }, 30000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return history.rules().treeByScope().contains("s1"); }, 30000));
  history.outline()->click(history.rules().treeByScope().value("s1"));
  history.rules().toggleRecords();
  ASSERT_TRUE(QTest::qWaitFor([&] { return history.rules().rows().size() == 3; }, 30000));
  QCoreApplication::processEvents();

  // A click chooses a record and gives the list the keyboard; the arrows then move the choice as in any list.
  HistoryRecordsTable* table = history.table();
  QTest::mouseClick(table, Qt::LeftButton, {}, QPoint(60, HistoryRecordsTable::rowHeight / 2));
  ASSERT_EQ(QApplication::focusWidget(), table);
  const auto detailIs = [&](const char* text) {
    return QTest::qWaitFor([&] { return history.rules().page().detailText == QString::fromUtf8(text); }, 30000);
  };
  ASSERT_TRUE(detailIs("one"));
  const struct {
    Qt::Key key;
    int row;
  } steps[] = {{Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1}, {Qt::Key_Home, 0}, {Qt::Key_End, 2}};
  for (const auto& step : steps) {
    QTest::keyClick(QApplication::focusWidget(), step.key);
    EXPECT_EQ(table->selectedRow(), step.row) << step.key;
  }
  ASSERT_TRUE(detailIs("three"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
  ASSERT_TRUE(detailIs("two"));
  QCoreApplication::processEvents();

  // The record's path: dragged over with the mouse and copied with Ctrl+C.
  SelectableLabel* path = labelShowing(history.view(), QStringLiteral("/Users/lin/code/api"));
  ASSERT_NE(path, nullptr);
  QTest::mousePress(path, Qt::LeftButton, {}, pointAt(path, 0));
  QTest::mouseMove(path, pointAt(path, 15));
  QTest::mouseRelease(path, Qt::LeftButton, {}, pointAt(path, 15));
  EXPECT_EQ(path->selectedText(), QStringLiteral("/Users/lin/code"));
  ASSERT_EQ(QApplication::focusWidget(), path);
  QTest::keyClick(path, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("/Users/lin/code"));

  // The machine line: Tab from the path selects it whole, Ctrl+C copies it with the machine id.
  QTest::keyClick(path, Qt::Key_Tab);
  auto* meta = qobject_cast<SelectableLabel*>(QApplication::focusWidget());
  ASSERT_NE(meta, nullptr);
  EXPECT_EQ(meta->selectedText(), meta->text());
  QTest::keyClick(meta, Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("机器：Studio · mac-0042"))) << QGuiApplication::clipboard()->text().toStdString();
  // The session's id in the overview is selectable too.
  EXPECT_NE(labelShowing(history.view(), QStringLiteral("Halvix 会话 ID：sess-7f3a")), nullptr);
}

TEST_F(HistoryPage, ABackupAddsItsConfigToEveryCommandAndAFailureShowsItsCode) {
  Launcher launcher({reply(kSessionPage, R"({"available":true,"sessions":[]})"),
                     scripted(QStringList{"app-history", "--action", "sessions", "--limit", "50", "--after", "0",
                                          "--config", QString::fromStdString((bundle().tmp() / "config.json").string())},
                              {answer({err(QStringLiteral("halvix: BACKUP_UNREADABLE: cannot open\n"))}, 1)})});
  LocalHistoryController& history = launcher.history();
  ASSERT_TRUE(QTest::qWaitFor([&] { return history.sessionsLoaded(); }, 30000));
  std::optional<QString> offered = QString::fromStdString((bundle().tmp() / "Agent.sqlite").string());
  history.chooseBackupFile = [&](QWidget*) { return offered; };
  launcher.delegate->openHistory();
  history.chooseHistoryBackup();
  EXPECT_EQ(history.historyConfigPath(), std::nullopt);
  offered = QString::fromStdString((bundle().tmp() / "agent.sqlite").string());
  history.chooseHistoryBackup();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !history.sessionLoading(); }, 30000));
  EXPECT_EQ(history.rules().page().treeMessage, QStringLiteral("会话列表暂不可读取（BACKUP_UNREADABLE）。"));
  EXPECT_EQ(loggedArguments().back().mid(7),
            QStringList({"--config", QString::fromStdString((bundle().tmp() / "config.json").string())}));
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto status =
          rerunInsideBundle(argc, argv, kScratchVariable, "history_page_test", {{"TZ", "Asia/Shanghai"}})) {
    return *status;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
