// Text from outside is plain text in every tool tip: the real delegate (offscreen) reads markup from the fake
// halvix-cli of a temporary bundle (an account name, a history group, a recorded tool, a plan's account, a Skill's
// source and path), and each view that shows one of them in a tip, hovered as the pointer would, shows the markup
// literally instead of a red heading or an image.
#include <gtest/gtest.h>
#include "support/QtPrinting.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include "KitTestSupport.h"
#include "library/HistoryOutline.h"
#include "library/HistoryRecordsTable.h"
#include "library/LibraryList.h"
#include "library/LocalHistoryController.h"
#include "library/LocalPlansController.h"
#include "library/MachineLibraryController.h"
#include "library/PlansTable.h"
#include "shell/FlightSidebarView.h"
#include "shell/HalvixLauncher.h"
#include "support/BundleLauncher.h"
#include "support/InsideBundle.h"
#include "support/TempBundle.h"

using namespace testing_support;

namespace {

const char kScratchVariable[] = "HALVIX_OUTSIDE_TOOLTIPS_SCRATCH";

const QString kAccount = QStringLiteral(R"(<h1 style="color:red">ACCT</h1>)");
const QString kGroup = QStringLiteral(R"(<h1 style="color:red">GROUP)");
const QString kTool = QStringLiteral(R"(<b>act</b> & <img src="/tmp/tool.png">)");
const QString kPlanAccount = QStringLiteral(R"(<img src="/tmp/plan.png">)");
const QString kSource = QStringLiteral(R"(<h2>SRC</h2>)");
const QString kSkillPath = QStringLiteral(R"(/Users/lin/<img src="/tmp/skill.png">)");

QJsonObject reply(const QStringList& argv, const QJsonObject& json) {
  return scripted(argv, {answer({out(QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)))})});
}
QStringList words(const char* text) { return QString::fromUtf8(text).split(u' '); }

QJsonArray backend() {
  const QJsonObject session{{"scope", "s1"}, {"sessionId", "S1"}, {"latestAt", 1773126000000.0}, {"projectName", kGroup}};
  return {
      reply({"pairing-account"}, QJsonObject{{"status", "PAIRED"}, {"account", QJsonObject{{"displayName", kAccount}}}}),
      reply(words("app-history --action sessions --limit 50 --after 0"), QJsonObject{{"available", true}, {"sessions", QJsonArray{session}}}),
      reply(words("app-history --action list --scope s1 --limit 50 --after 0"), QJsonObject{{"available", true}, {"records", QJsonArray{}}}),
      reply(words("app-history --action list --limit 50 --after 0 --scope s1"),
            QJsonObject{{"available", true}, {"records", QJsonArray{QJsonObject{{"record", "r1"}, {"tool", kTool}}}}}),
      reply(words("app-history --action plans --limit 50 --after 0"),
            QJsonObject{{"available", true}, {"plans", QJsonArray{QJsonObject{{"record", "p1"}, {"goal", "g"}, {"account", kPlanAccount}}}}}),
      reply(words("machine-library --action list"), QJsonObject{}),
      reply(words("machine-library --action scan --after 0"),
            QJsonObject{{"skills", QJsonArray{QJsonObject{{"name", "s"}, {"path", kSkillPath}, {"source", kSource}, {"state", "available"}}}}}),
  };
}

TEST(OutsideToolTips, MarkupFromTheBackendShowsLiterallyInEveryTip) {
  ensureApplication();
  HalvixLauncher launcher(bundleLauncherEnvironment(adoptedBundle(kScratchVariable), backend()));
  launcher.applicationDidFinishLaunching();
  launcher.window()->show();
  QCoreApplication::processEvents();

  // The sidebar's account button.
  FlightSidebarView* sidebar = launcher.sidebarView();
  ASSERT_TRUE(QTest::qWaitFor([&] { return sidebar->paired == true; }, 30000));
  EXPECT_EQ(hoverToolTip(sidebar->account, sidebar->account->rect().center()), kAccount);

  // The history outline's group, and the recorded tool in the timeline.
  auto& history = static_cast<LocalHistoryController&>(*launcher.historyController());
  launcher.openHistory();
  ASSERT_TRUE(QTest::qWaitFor([&] { return history.rules().treeByScope().contains("s1"); }, 30000));
  QCoreApplication::processEvents();
  const auto rows = history.outline()->visibleRows();
  ASSERT_FALSE(rows.isEmpty());
  ASSERT_EQ(rows.front().first->name, kGroup);
  EXPECT_EQ(hoverToolTip(history.outline(), QPoint(20, rows.front().second + 5)), kGroup);
  history.outline()->click(history.rules().treeByScope().value("s1"));
  history.rules().toggleRecords();
  ASSERT_TRUE(QTest::qWaitFor([&] { return history.rules().rows().size() == 1; }, 30000));
  QCoreApplication::processEvents();
  EXPECT_EQ(hoverToolTip(history.table(), QPoint(20, 12)), kTool);

  // A plan's row, whose subtitle carries the account.
  auto& plans = static_cast<LocalPlansController&>(*launcher.plansController());
  launcher.openPlans();
  ASSERT_TRUE(QTest::qWaitFor([&] { return plans.table()->title(0) == QStringLiteral("g"); }, 30000));
  QCoreApplication::processEvents();
  EXPECT_EQ(hoverToolTip(plans.table(), QPoint(20, 12)), plans.table()->subtitle(0));
  EXPECT_TRUE(plans.table()->subtitle(0).endsWith(kPlanAccount));

  // The Skills list: a platform heading named by its source, and an entry's path.
  auto& library = static_cast<MachineLibraryController&>(*launcher.machineLibraryController());
  launcher.openSkills();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !library.rules().busy() && !library.rules().scanned().empty(); }, 30000));
  QCoreApplication::processEvents();
  LibraryList* list = library.list();
  EXPECT_EQ(hoverToolTip(list, list->titleRect(0).center()), kSource);
  QTest::mouseClick(list, Qt::LeftButton, {}, list->titleRect(0).center());
  ASSERT_EQ(list->rowCount(), 2);
  EXPECT_EQ(hoverToolTip(list, list->rowRect(1).center()), QStringLiteral("可添加 · ") + kSkillPath);
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = rerunInsideBundle(argc, argv, kScratchVariable, "outside_tooltips_test", {{"TZ", "Asia/Shanghai"}})) {
    return *status;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
