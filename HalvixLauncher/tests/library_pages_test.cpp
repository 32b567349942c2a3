// The plans page and the Skills and MCP page end to end: the real delegate (offscreen) with both controllers
// reading the fake halvix-cli of a temporary bundle through the delegate's `run`; the fake's call log shows
// every argument vector, the pages and the clipboard show the outcome.
#include <gtest/gtest.h>
#include "support/QtPrinting.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTest>

#include "KitTestSupport.h"
#include "LauncherComposition.h"
#include "kit/ActionButton.h"
#include "kit/SheetHost.h"
#include "library/LibraryList.h"
#include "library/LocalPlansController.h"
#include "library/MachineLibraryController.h"
#include "library/PlansTable.h"
#include "shell/HalvixLauncher.h"
#include "support/InsideBundle.h"
#include "support/TempBundle.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

const char kScratchVariable[] = "HALVIX_LIBRARY_PAGES_SCRATCH";

TempBundle& bundle() { return adoptedBundle(kScratchVariable); }

QJsonObject reply(const QStringList& argv, const QJsonObject& json) {
  return scripted(argv, {answer({out(QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)))})});
}
QJsonObject json(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }
QStringList words(const char* text) { return QString::fromUtf8(text).split(u' '); }

// The calls of one command word to the fake backend (the lifecycle's own checks left out).
std::vector<QStringList> logged(const QString& command) {
  std::vector<QStringList> calls;
  for (const QJsonObject& entry : bundle().logged()) {
    QStringList arguments;
    for (const QJsonValue& value : entry.value("argv").toArray()) arguments << value.toString();
    if (!arguments.isEmpty()) arguments.removeFirst();
    if (arguments.value(0) == command) calls.push_back(arguments);
  }
  return calls;
}

struct Launcher {
  explicit Launcher(const QJsonArray& commands, MachineLibraryCore::After after = {}) {
    bundle().writeScenario(commands);
    std::error_code ignored;
    fs::remove(bundle().scratch() / "calls.log", ignored);
    LauncherEnvironment environment;
    environment.areas = standardLauncherAreas();
    if (after) {
      environment.areas.machineLibrary = [after](RunClosure run) {
        return std::make_unique<MachineLibraryController>(std::move(run), after);
      };
    }
    environment.visibleScreenFrame = [] { return std::optional<QRectF>(QRectF(0, 0, 1440, 900)); };
    environment.defaults = std::make_shared<QSettings>(QString::fromStdString((bundle().tmp() / "defaults.ini").string()),
                                                       QSettings::IniFormat);
    delegate = std::make_unique<HalvixLauncher>(std::move(environment));
    delegate->applicationDidFinishLaunching();
  }
  MachineLibraryController& library() {
    return static_cast<MachineLibraryController&>(*delegate->machineLibraryController());
  }
  LocalPlansController& plans() { return static_cast<LocalPlansController&>(*delegate->plansController()); }
  std::unique_ptr<HalvixLauncher> delegate;
};

class LibraryPages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ensureApplication(); }
};

// A registered list of about 300 KiB: above the ordinary 128 KiB cap, below the list's 2 MiB.
QJsonObject bigList() {
  QJsonArray skills;
  for (int i = 0; i < 2400; ++i) {
    skills.append(QJsonObject{{"name", QStringLiteral("skill%1").arg(i)},
                              {"path", QStringLiteral("/Users/lin/.codex/skills/skill%1/with/a/longer/path").arg(i)},
                              {"source", "Codex"},
                              {"available", true}});
  }
  return QJsonObject{{"skills", skills}, {"mcps", QJsonArray{json(R"({"name":"reg","path":"/cfg/reg.json","source":"Claude","available":true})")}}};
}

TEST_F(LibraryPages, ListScanAndEveryChangeThroughTheBackend) {
  const QJsonObject list = bigList();
  ASSERT_GT(QJsonDocument(list).toJson(QJsonDocument::Compact).size(), 131072);
  const QJsonObject page3 = json(R"({"mcps":[{"name":"found","path":"/cfg/found.json","source":"Codex","state":"available"}],"skipped":{"invalid":1}})");
  Launcher launcher({
      reply(words("machine-library --action list"), list),
      reply(words("machine-library --action scan --after 0"), json(R"({"skills":[{"name":"new","path":"/s/new","source":"Codex","state":"available"}],"skipped":{"unreadable":4},"nextOffset":2})")),
      reply(words("machine-library --action scan --after 2"), json(R"({"skills":[],"nextOffset":4})")),
      reply(words("machine-library --action scan --after 4"), page3),
      reply({"machine-library", "--action", "add-skill", "--file", "/picked/my skill"}, {}),
      reply(words("machine-library --action inspect-mcp --file /cfg/servers.json"),
            json(R"({"servers":[{"name":"alpha","enabled":true,"supported":true,"transport":"stdio"},{"name":"--config","enabled":true,"supported":true,"transport":"http"}]})")),
      reply(words("machine-library --action add-mcp --file /cfg/servers.json --name --config"), {}),
      scripted(words("machine-library --action remove-mcp --name reg"), {answer({err("halvix: ALREADY_RUNNING: busy\n")}, 1)}),
  });
  MachineLibraryController& library = launcher.library();
  launcher.delegate->openSkills();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !library.rules().busy() && logged("machine-library").size() >= 4; }, 60000));
  EXPECT_EQ(library.rules().registered().size(), 2401u) << "the list was read whole";
  EXPECT_EQ(library.rules().page().status,
            QStringLiteral("已添加 2400 个 Skill。 发现 1 项；勾选需要的项目后添加。 部分来源不符合格式或链接限制，或不含 MCP。"));

  library.chooseSkillFolder = [](QWidget*) { return std::optional<QString>("/picked/my skill"); };
  library.addSkill();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !library.rules().busy() && logged("machine-library").size() >= 9; }, 60000));

  launcher.delegate->openMcp();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !library.rules().busy(); }, 60000));
  EXPECT_EQ(library.title()->text(), QStringLiteral("MCP"));
  library.chooseMcpFile = [](QWidget*) { return std::optional<QString>("/cfg/servers.json"); };
  library.addMcp();
  ASSERT_TRUE(QTest::qWaitFor([&] { return library.serverPicker() != nullptr; }, 60000));
  EXPECT_EQ(library.serverPicker()->size(), QSize(360, 28));
  ASSERT_EQ(library.serverPicker()->count(), 2);
  EXPECT_EQ(library.serverPicker()->itemText(1), QStringLiteral("--config · http"));
  library.serverPicker()->setCurrentIndex(1);
  QWidget* sheet = SheetHost::attachedSheet(launcher.delegate->window());
  ASSERT_NE(sheet, nullptr);
  sheet->findChild<ActionButton*>("primaryButton")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !library.rules().busy() && logged("machine-library").size() >= 19; }, 60000));

  // Clicks as a user makes them: open the Claude heading (the click rebuilds the rows), choose "reg".
  launcher.delegate->window()->show();
  QCoreApplication::processEvents();
  LibraryList* rows = library.list();
  QTest::mouseClick(rows, Qt::LeftButton, {}, rows->titleRect(0).center());
  ASSERT_GE(rows->rowCount(), 2);
  QTest::mouseClick(rows, Qt::LeftButton, {}, rows->rowRect(1).center());
  EXPECT_EQ(library.rules().selectedRow(), 1);
  EXPECT_TRUE(library.removeButton()->isEnabled());
  library.removeButton()->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !library.rules().busy(); }, 60000));
  EXPECT_EQ(library.rules().page().status, QStringLiteral("配置正在被修改，请稍后重新读取。"));

  std::vector<QStringList> changes;
  for (const QStringList& call : logged("machine-library")) {
    if (call[2] != QLatin1String("list") && call[2] != QLatin1String("scan")) changes.push_back(call);
  }
  const std::vector<QStringList> expected{
      QStringList{"machine-library", "--action", "add-skill", "--file", "/picked/my skill"},
      QStringList{"machine-library", "--action", "inspect-mcp", "--file", "/cfg/servers.json"},
      QStringList{"machine-library", "--action", "add-mcp", "--file", "/cfg/servers.json", "--name", "--config"},
      QStringList{"machine-library", "--action", "remove-mcp", "--name", "reg"},
  };
  EXPECT_EQ(changes, expected);
  EXPECT_EQ(logged("machine-library")[1], words("machine-library --action scan --after 0"));
  EXPECT_EQ(logged("machine-library")[3], words("machine-library --action scan --after 4"));
}

TEST_F(LibraryPages, AListHeldPastItsLimitIsDroppedWhenItAnswersLate) {
  const fs::path release = bundle().tmp() / "release-list";
  std::vector<std::function<void()>> limits;
  Launcher launcher(
      {scripted(words("machine-library --action list"),
                {answer({waitForFile(release), out(R"({"skills":[{"name":"late","path":"/late"}]})")})}),
       reply(words("machine-library --action scan --after 0"), json(R"({"skills":[{"name":"s","path":"/s","source":"Codex","state":"available"}]})"))},
      [&limits](int, std::function<void()> work) { limits.push_back(std::move(work)); });
  MachineLibraryController& library = launcher.library();
  launcher.delegate->openSkills();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !logged("machine-library").empty(); }, 60000));
  ASSERT_EQ(limits.size(), 1u);
  limits[0]();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !library.rules().busy(); }, 60000));
  const QString shown = QStringLiteral("已添加列表读取未完成，请检查系统文件访问权限。 已添加列表暂不可用。 发现 1 项；勾选需要的项目后添加。");
  EXPECT_EQ(library.rules().page().status, shown);
  std::ofstream(release.string()) << "go";
  // The late reply arrives and changes nothing.
  QTest::qWait(1500);
  EXPECT_EQ(library.rules().page().status, shown);
  EXPECT_TRUE(library.rules().registered().empty());
  EXPECT_FALSE(library.rules().registryAvailable());
}

TEST_F(LibraryPages, PlansPageListsReadsAndCopiesTheContinuationThroughTheBackend) {
  const QString project = QStringLiteral("/Users/lin/site");
  Launcher launcher({
      reply(words("app-history --action plans --limit 50 --after 0"), json(R"({"available":true,"plans":[{"record":"p1","goal":"整理发布","handoffId":"h-9"}]})")),
      reply(words("app-history --action plan-detail --record p1 --after 0"), json(R"({"text":"目标：整理发布"})")),
      reply({"app-project-history", "--project", project, "--action", "list", "--limit", "50", "--after", "0"},
            json(R"({"available":true,"plans":[{"record":"t1","goal":"修复登录","status":"进行中","latestUnfinished":true}]})")),
      reply({"app-project-history", "--project", project, "--action", "detail", "--record", "t1", "--after", "0"},
            json(R"({"text":"进度：一半","taskDirectory":"/Users/lin/site/.halvix/tasks/t1","outputPath":"/Users/lin/site/.halvix/out/t1","taskStatus":"进行中","taskSessionId":"run-7"})")),
  });
  LocalPlansController& plans = launcher.plans();
  launcher.delegate->openPlans();
  ASSERT_TRUE(QTest::qWaitFor([&] { return plans.rules().page().details == QStringLiteral("目标：整理发布"); }, 60000));
  EXPECT_EQ(plans.table()->title(0), QStringLiteral("整理发布"));
  EXPECT_EQ(plans.rules().page().selectionLabel, QStringLiteral("快照 ID：h-9 · 会话归属未记录"));
  EXPECT_TRUE(plans.headingView()->isVisibleTo(plans.view()));
  EXPECT_EQ(plans.listHeaderTitle(), QStringLiteral("计划与项目记录"));

  plans.chooseProjectFolder = [&](QWidget*) { return std::optional<QString>(project); };
  plans.chooseProject();
  ASSERT_TRUE(QTest::qWaitFor([&] { return plans.rules().page().copyResumeShown; }, 60000));
  EXPECT_TRUE(plans.openTaskButton()->isVisibleTo(plans.view()));
  EXPECT_EQ(plans.table()->subtitle(0), QStringLiteral("时间未记录 · 进行中 · 最新未完成"));
  plans.copyResumeButton()->click();
  const QString copied = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(copied.endsWith(QStringLiteral("{\n  \"projectPath\" : \"\\/Users\\/lin\\/site\",\n  \"taskDirectory\" : "
                                             "\"\\/Users\\/lin\\/site\\/.halvix\\/tasks\\/t1\",\n  \"taskSessionId\" : \"run-7\"\n}")))
      << copied.toStdString();
  // The task folder does not exist here: it is not opened.
  plans.openTaskButton()->click();
  EXPECT_EQ(plans.rules().page().status, QStringLiteral("无法打开任务目录。"));
  EXPECT_EQ(logged("app-project-history").size(), 2u);
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto status =
          rerunInsideBundle(argc, argv, kScratchVariable, "library_pages_test", {{"TZ", "Asia/Shanghai"}})) {
    return *status;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

namespace {

// Counts the windows that are shown, whichever widget becomes one.
struct ShownWindows : QObject {
  QStringList names;
  bool eventFilter(QObject* object, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && widget->isWindow() && event->type() == QEvent::Show) names << QString::fromLatin1(widget->metaObject()->className());
    return false;
  }
};

}  // namespace

// Building the pages puts nothing on the screen but the main window: no part of a page is shown before it sits
// in its page, where it would be a window of its own for a moment (and take the activation from the main one).
TEST_F(LibraryPages, MakingThePagesShowsNoWindowButTheMainOne) {
  ShownWindows shown;
  qApp->installEventFilter(&shown);
  Launcher launcher({});
  launcher.delegate->openPlans();
  launcher.delegate->openHistory();
  launcher.delegate->openSkills();
  QCoreApplication::processEvents();
  qApp->removeEventFilter(&shown);
  EXPECT_EQ(shown.names, QStringList{QStringLiteral("ShellWindow")});
}
