// The plans page's rules without widgets: a scripted `run` answers each command when the test says so, a
// recording view keeps what the page showed, and the desktop's clipboard and file manager are recorded.
#include <gtest/gtest.h>
#include "support/QtPrinting.h"

#include "library/core/LocalPlansCore.h"
#include "library/core/PlanRules.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <filesystem>

namespace {

QJsonObject json(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

struct Call {
  QStringList arguments;
  BackendCompletion done;
};

struct RecordingView : PlansView {
  PlansPageState page;
  std::vector<QJsonObject> plans;
  std::optional<int> selected;
  int reloads = 0;
  void pageChanged(const PlansPageState& state) override { page = state; }
  void listReloaded(const std::vector<QJsonObject>& p, std::optional<int> s, bool) override {
    plans = p;
    selected = s;
    ++reloads;
  }
};

class Plans : public ::testing::Test {
 protected:
  void make(bool embedded = false) {
    PlansDesktop desktop;
    desktop.copyText = [this](const QString& text) { copied.push_back(text); };
    desktop.revealDirectory = [this](const QString& path) {
      revealed.push_back(path);
      return revealWorks;
    };
    core = std::make_unique<LocalPlansCore>(
        [this](const QStringList& arguments, BackendCompletion done) { calls.push_back({arguments, std::move(done)}); },
        embedded, desktop);
    core->attach(&view);
  }
  void SetUp() override { make(); }
  // Answers call `index` (default: the last one).
  void answer(const QJsonObject& reply, std::optional<size_t> index = std::nullopt) {
    const BackendCompletion done = calls.at(index.value_or(calls.size() - 1)).done;
    done(0, reply, QStringLiteral("UPDATE_FAILED"));
  }
  void fail(const QString& code, std::optional<size_t> index = std::nullopt) {
    const BackendCompletion done = calls.at(index.value_or(calls.size() - 1)).done;
    done(1, std::nullopt, code);
  }
  QStringList last() const { return calls.back().arguments; }

  RecordingView view;
  std::vector<Call> calls;
  std::vector<QString> copied, revealed;
  bool revealWorks = true;
  std::unique_ptr<LocalPlansCore> core;
};

TEST_F(Plans, TheFourCommandsCarryScopeAndConfigAsTheSourceSays) {
  const QString config = QStringLiteral("/backups/b1/config.json");
  const struct {
    std::optional<QString> config, project, session;
    QStringList list, detail;
  } cases[] = {
      {std::nullopt, std::nullopt, std::nullopt,
       {"app-history", "--action", "plans", "--limit", "50", "--after", "0"},
       {"app-history", "--action", "plan-detail", "--record", "r1", "--after", "0"}},
      {config, std::nullopt, std::nullopt,
       {"app-history", "--action", "plans", "--limit", "50", "--after", "0", "--config", config},
       {"app-history", "--action", "plan-detail", "--record", "r1", "--after", "0", "--config", config}},
      {config, std::nullopt, QStringLiteral("s-1"),
       {"app-history", "--action", "plans", "--limit", "50", "--after", "0", "--scope", "s-1", "--config", config},
       {"app-history", "--action", "plan-detail", "--record", "r1", "--after", "0", "--config", config}},
      {std::nullopt, QStringLiteral("/work/site"), QStringLiteral("ignored"),
       {"app-project-history", "--project", "/work/site", "--action", "list", "--limit", "50", "--after", "0"},
       {"app-project-history", "--project", "/work/site", "--action", "detail", "--record", "r1", "--after", "0"}},
      {config, QStringLiteral("/work/site"), std::nullopt,
       {"app-project-history", "--project", "/work/site", "--action", "list", "--limit", "50", "--after", "0", "--config", config},
       {"app-project-history", "--project", "/work/site", "--action", "detail", "--record", "r1", "--after", "0", "--config", config}},
  };
  for (const auto& c : cases) {
    calls.clear();
    core->switchSource(c.config, c.project, c.session);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(last(), c.list);
    answer(json(R"({"available":true,"plans":[{"record":"r1"}],"nextOffset":1,"hasMore":true})"));
    ASSERT_EQ(calls.size(), 2u) << "the first row is chosen and read";
    EXPECT_EQ(last(), c.detail);
    answer(json(R"({"text":"abc","nextOffset":3,"hasMore":true})"));
    core->loadMoreDetail();
    EXPECT_EQ(last().mid(0, c.detail.size()).join(' ').replace(" 3", " 0"), c.detail.join(' '));
    core->loadMore();
    EXPECT_EQ(last()[last().indexOf("--after") + 1], QStringLiteral("1"));
  }
}

TEST_F(Plans, SourceLabelsWithTheSessionWinningOverABackup) {
  core->switchSource(QStringLiteral("/b/x/config.json"), std::nullopt, QStringLiteral("s"));
  EXPECT_EQ(view.page.sourceLabel, QStringLiteral("当前会话的任务计划"));
  EXPECT_TRUE(view.page.currentShown);
  core->switchSource(QStringLiteral("/b/x/config.json"), std::nullopt, std::nullopt);
  EXPECT_EQ(view.page.sourceLabel, QStringLiteral("只读备份：/b/x"));
  core->switchSource(std::nullopt, QStringLiteral("/p"), std::nullopt);
  EXPECT_EQ(view.page.sourceLabel, QStringLiteral("项目记录：/p"));
  EXPECT_EQ(view.page.moreLabel, QStringLiteral("加载更多记录"));
  EXPECT_EQ(view.page.selectionLabel, QStringLiteral("选择一条项目记录"));
  core->showCurrent();
  EXPECT_EQ(view.page.sourceLabel, QStringLiteral("当前连接的本机记录"));
  EXPECT_FALSE(view.page.currentShown);
  EXPECT_FALSE(core->chooseBackupFile(QStringLiteral("/b/y/other.sqlite")));
  EXPECT_TRUE(core->chooseBackupFile(QStringLiteral("/b/y/agent.sqlite")));
  EXPECT_EQ(core->configPath(), QStringLiteral("/b/y/config.json"));
}

TEST_F(Plans, UnavailableAndFailedListsSayWhyAndAFailureKeepsTheList) {
  const struct {
    const char* reply;
    QString text;
  } cases[] = {
      {R"({"plans":[{"record":"x"}]})", QStringLiteral("没有可读取的记录。")},
      {R"({"available":"true","plans":[{"record":"x"}]})", QStringLiteral("没有可读取的记录。")},
      {R"({"available":false,"reason":"PROJECT_HISTORY_NOT_FOUND"})", QStringLiteral("此项目尚无 .halvix 记录。")},
      {R"({"available":false,"reason":"HISTORY_DATABASE_NOT_FOUND"})", QStringLiteral("尚未找到本机记录库。")},
      {R"({"available":false,"reason":"OTHER"})", QStringLiteral("没有可读取的记录。")},
  };
  core->loadPlans(true);
  answer(json(R"({"available":true,"plans":[{"record":"a"}]})"));
  for (const auto& c : cases) {
    core->refresh();
    answer(json(c.reply));
    EXPECT_EQ(view.page.status, c.text) << c.reply;
    EXPECT_TRUE(view.plans.empty());
    EXPECT_FALSE(view.page.moreShown);
  }
  core->loadPlans(true);
  answer(json(R"({"available":true,"plans":[{"record":"a"}]})"));
  core->refresh();
  fail(QStringLiteral("BACKEND_DOWN"));
  EXPECT_EQ(view.page.status, QStringLiteral("记录暂不可读取（BACKEND_DOWN）。"));
  EXPECT_EQ(view.plans.size(), 1u);
}

TEST_F(Plans, PagesDropRepeatedAndRecordlessEntriesAndNeverOverlap) {
  core->loadPlans(true);
  answer(json(R"({"available":true,"plans":[{"record":"a"},{"goal":"no id"},{"record":7},"text",{"record":"b"}],"nextOffset":2,"hasMore":true})"));
  answer(json(R"({"text":"A"})"));  // the first row's text
  core->loadMore();
  const size_t before = calls.size();
  core->loadMore();  // a next page never overlaps another request
  EXPECT_EQ(calls.size(), before);
  answer(json(R"({"available":true,"plans":[{"record":"b"},{"record":"c"},{"record":"c"}],"hasMore":false})"));
  ASSERT_EQ(view.plans.size(), 3u);
  EXPECT_EQ(view.plans[2].value("record").toString(), QStringLiteral("c"));
  EXPECT_FALSE(view.page.moreShown);
  EXPECT_EQ(view.selected, 0);
  // A refresh while a page loads starts anew, and the older reply is ignored.
  core->loadMore();
  const size_t stale = calls.size() - 1;
  core->refresh();
  answer(json(R"({"available":true,"plans":[{"record":"z"}]})"), stale);
  EXPECT_EQ(view.plans.size(), 3u);
}

TEST_F(Plans, ARefreshKeepsTheChosenEntryAndReadsItAgainOrChoosesTheFirstRow) {
  core->loadPlans(true);
  answer(json(R"({"available":true,"plans":[{"record":"a","handoffId":"h-1","sessionId":"s"},{"record":"b"}]})"));
  core->selectRow(1);
  EXPECT_EQ(view.page.selectionLabel, QStringLiteral("快照 ID：未记录 · 会话归属未记录"));
  answer(json(R"({"text":"part one","nextOffset":8,"hasMore":true})"));
  core->loadMoreDetail();
  answer(json(R"({"text":" two"})"));
  EXPECT_EQ(view.page.details, QStringLiteral("part one two"));

  core->refresh();
  answer(json(R"({"available":true,"plans":[{"record":"new"},{"record":"b"}]})"));
  EXPECT_EQ(view.selected, 1);
  EXPECT_EQ(last(), QStringList({"app-history", "--action", "plan-detail", "--record", "b", "--after", "0"}));
  answer(json(R"({"text":"fresh"})"));
  EXPECT_EQ(view.page.details, QStringLiteral("fresh"));

  core->refresh();
  answer(json(R"({"available":true,"plans":[{"record":"a","handoffId":"h-1","sessionId":"s"}]})"));
  EXPECT_EQ(view.selected, 0);
  EXPECT_EQ(core->selectedRecord(), QStringLiteral("a"));
  EXPECT_EQ(view.page.selectionLabel, QStringLiteral("快照 ID：h-1 · 已关联会话"));
  EXPECT_EQ(last()[4], QStringLiteral("a"));
}

TEST_F(Plans, TaskActionsNeedBothFoldersAndTheCopyAlsoATaskInProgress) {
  core->switchSource(std::nullopt, QStringLiteral("/p"), std::nullopt);
  answer(json(R"({"available":true,"plans":[{"record":"t1"}]})"));
  const struct {
    const char* reply;
    bool folders, copy;
  } cases[] = {
      {R"({"text":"x","taskDirectory":"/p/.halvix/t1"})", false, false},
      {R"({"text":"x","taskDirectory":"/p/t","outputPath":"/p/o","taskStatus":"完成","taskSessionId":"q"})", true, false},
      {R"({"text":"x","taskDirectory":"/p/t","outputPath":"/p/o","taskStatus":"进行中"})", true, false},
      {R"({"text":"x","taskDirectory":"/p/t","outputPath":"/p/o","taskStatus":"进行中","taskSessionId":"q"})", true, true},
  };
  for (const auto& c : cases) {
    core->selectRow(0);
    answer(json(c.reply));
    EXPECT_EQ(view.page.openTaskShown, c.folders) << c.reply;
    EXPECT_EQ(view.page.openOutputShown, c.folders) << c.reply;
    EXPECT_EQ(view.page.copyResumeShown, c.copy) << c.reply;
  }
  // A detail failure clears them; a stale reply (another selection since) changes nothing at all.
  core->selectRow(0);
  const size_t stale = calls.size() - 1;
  core->selectRow(0);
  const PlansPageState shown = view.page;
  answer(json(R"({"text":"old","taskDirectory":"/a","outputPath":"/b"})"), stale);
  EXPECT_EQ(view.page, shown);
  fail(QStringLiteral("GONE"));
  EXPECT_EQ(view.page.details, QStringLiteral("记录内容暂不可读取（GONE）。"));
  EXPECT_FALSE(view.page.openTaskShown);
}

TEST_F(Plans, TheCopyButtonShowsOnlyWhereTheCopyCanHappen) {
  // A task in progress with its session, read from each source: only a chosen project gives the prompt its
  // "projectPath", so only there does the button show, and there it copies.
  const char* inProgress =
      R"({"text":"x","taskDirectory":"/p/.halvix/tasks/t1","outputPath":"/p/o","taskStatus":"进行中","taskSessionId":"run-7"})";
  const struct {
    const char* source;
    std::optional<QString> config, project, session;
  } cases[] = {
      {"this Mac", std::nullopt, std::nullopt, std::nullopt},
      {"a backup", QStringLiteral("/backups/b1/config.json"), std::nullopt, std::nullopt},
      {"a session", std::nullopt, std::nullopt, QStringLiteral("c2NvcGU")},
      {"a project", std::nullopt, QStringLiteral("/p"), std::nullopt},
  };
  for (const auto& c : cases) {
    copied.clear();
    core->switchSource(c.config, c.project, c.session);
    answer(json(R"({"available":true,"plans":[{"record":"t1"}]})"));
    answer(json(inProgress));
    const bool project = c.project.has_value();
    EXPECT_TRUE(view.page.openTaskShown) << c.source;
    EXPECT_EQ(view.page.copyResumeShown, project) << c.source;
    core->copyResume();
    EXPECT_EQ(copied.size(), project ? 1u : 0u) << c.source;
    EXPECT_EQ(view.page.status == QStringLiteral("已复制继续信息，可粘贴到宿主对话中。"), project) << c.source;
  }
}

TEST_F(Plans, TheContinuationPromptIsTheFixedTextAndSortedPrettyJsonWithEscapedSlashes) {
  core->switchSource(std::nullopt, QStringLiteral("/Users/lin/site"), std::nullopt);
  answer(json(R"({"available":true,"plans":[{"record":"t1"}]})"));
  answer(json(R"({"text":"x","taskDirectory":"/Users/lin/site/.halvix/tasks/t1","outputPath":"/o","taskStatus":"进行中","taskSessionId":"run \"7\""})"));
  core->copyResume();
  ASSERT_EQ(copied.size(), 1u);
  const QByteArray expected =
      "请继续这条已选项目任务。先读取项目约定、项目教训、PROCESS.md 和最新压缩记录，核对任务状态及原始执行 ID；"
      "执行中及时更新 PROCESS.md，记录进度、阻塞和下一步：\n"
      "{\n"
      "  \"projectPath\" : \"\\/Users\\/lin\\/site\",\n"
      "  \"taskDirectory\" : \"\\/Users\\/lin\\/site\\/.halvix\\/tasks\\/t1\",\n"
      "  \"taskSessionId\" : \"run \\\"7\\\"\"\n"
      "}";
  EXPECT_EQ(copied[0].toUtf8(), expected);
  EXPECT_EQ(view.page.status, QStringLiteral("已复制继续信息，可粘贴到宿主对话中。"));
  // A text that cannot be written as JSON copies nothing.
  EXPECT_EQ(plans::resumePrompt(QString(QChar(0xD800)), QStringLiteral("/t"), QStringLiteral("s")), std::nullopt);
}

TEST_F(Plans, FoldersAreShownOnlyWhenTheyArePlainDirectories) {
  QTemporaryDir root;
  const QString dir = root.filePath("out"), link = root.filePath("link"), bundle = root.filePath("Tool.app"),
                file = root.filePath("file");
  QDir().mkpath(dir);
  QDir().mkpath(bundle);
  std::filesystem::create_directory_symlink(dir.toStdString(), link.toStdString());
  QFile(file).open(QIODevice::WriteOnly);
  const struct {
    QString path;
    bool shown;
  } cases[] = {{dir, true}, {dir + "/", true}, {link, false}, {bundle, false}, {file, false}, {root.filePath("none"), false}};
  for (const auto& c : cases) {
    revealed.clear();
    core->switchSource(std::nullopt, QStringLiteral("/p"), std::nullopt);
    answer(json(R"({"available":true,"plans":[{"record":"t1"}]})"));
    answer(QJsonObject{{"text", "x"}, {"taskDirectory", c.path}, {"outputPath", c.path}});
    core->openTaskDirectory();
    EXPECT_EQ(revealed.size(), c.shown ? 1u : 0u) << c.path.toStdString();
    if (!c.shown) EXPECT_EQ(view.page.status, QStringLiteral("无法打开任务目录。"));
    core->openOutputDirectory();
    if (!c.shown) EXPECT_EQ(view.page.status, QStringLiteral("无法打开展示目录。"));
  }
  revealWorks = false;
  core->openTaskDirectory();
  EXPECT_EQ(view.page.status, QStringLiteral("无法打开任务目录。"));
}

TEST(PlanRows, TitleAndSubtitleFollowTheSource) {
  const QTimeZone zone("Asia/Shanghai");
  const struct {
    const char* entry;
    bool project;
    QString title, subtitle;
  } cases[] = {
      {R"({"goal":"修复登录","createdAt":1773126000000,"account":"lin","snapshotCount":3})", false, "修复登录",
       "2026-03-10 15:00 · 账户标识 lin · 3 份快照"},
      {R"({"createdAt":0,"snapshotCount":1})", false, "计划内容不可读", "时间未记录 · 账户标识 未标记"},
      {R"({"goal":7,"snapshotCount":2.5,"account":5})", false, "计划内容不可读", "时间未记录 · 账户标识 未标记"},
      {R"({"goal":"g","createdAt":1773126000000,"status":"进行中","latestUnfinished":true,"account":"lin","snapshotCount":4})",
       true, "g", "2026-03-10 15:00 · 进行中 · 最新未完成"},
      {R"({"goal":"g","latestUnfinished":"true"})", true, "g", "时间未记录 · 未记录"},
  };
  for (const auto& c : cases) {
    const QJsonObject entry = json(c.entry);
    EXPECT_EQ(plans::rowTitle(entry), c.title) << c.entry;
    EXPECT_EQ(plans::rowSubtitle(entry, c.project, zone), c.subtitle) << c.entry;
  }
}

}  // namespace
