// The history page's rules without widgets: a scripted `run` answers each command when the test says so and
// a recording view keeps what the controller showed.
#include <gtest/gtest.h>

#include "library/core/HistoryRules.h"
#include "library/core/LocalHistoryCore.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

struct Call {
  QStringList arguments;
  HistoryCompletion done;
  bool answered = false;
};

struct RecordingView : HistoryView {
  HistoryPageState page;
  HistoryTreeNodes roots;
  QSet<QString> expanded;
  const HistoryTreeNode* selected = nullptr;
  int selections = 0;
  std::vector<QJsonObject> rows;
  std::vector<QString> plans;
  void pageChanged(const HistoryPageState& state) override { page = state; }
  void treeReplaced(const HistoryTreeNodes& r, const QSet<QString>& expand) override {
    roots = r;
    expanded = expand;
  }
  QSet<QString> expandedGroupKeys() const override { return expanded; }
  void selectTreeNode(const HistoryTreeNode* node) override {
    selected = node;
    ++selections;
  }
  void recordsReloaded(const std::vector<QJsonObject>& r) override { rows = r; }
  void switchPlans(const std::optional<QString>&, const QString& session) override { plans.push_back(session); }
};

QString scopeOf(const QString& third) {
  const QJsonArray array{QStringLiteral("a"), QStringLiteral("b"), third};
  return QString::fromLatin1(QJsonDocument(array).toJson(QJsonDocument::Compact).toBase64(
      QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QJsonObject json(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

class History : public ::testing::Test {
 protected:
  void SetUp() override {
    HistoryClock clock;
    clock.now = [] { return QDateTime(QDate(2026, 3, 10), QTime(15, 0), QTimeZone("Asia/Shanghai")); };
    clock.zone = QTimeZone("Asia/Shanghai");
    clock.after = [this](int ms, std::function<void()> work) { timers.push_back({ms, std::move(work)}); };
    core = std::make_unique<LocalHistoryCore>(
        [this](const QStringList& arguments, HistoryCompletion done) { calls.push_back({arguments, std::move(done)}); },
        [this] { ++treeSelections; }, [] {}, clock);
    core->attach(&view);
  }
  // Answers the oldest unanswered call, or the oldest unanswered one of this "--action".
  void answer(const QJsonObject& reply, std::int32_t status = 0, const QString& code = QStringLiteral("UPDATE_FAILED"),
              const QString& action = {}) {
    for (Call& call : calls) {
      if (call.answered || (!action.isEmpty() && !call.arguments.contains(action))) continue;
      call.answered = true;
      ++answered;
      // The handler may run more commands, which grows `calls`.
      const HistoryCompletion done = call.done;
      done(status, status == 0 ? std::optional<QJsonObject>(reply) : std::nullopt, code);
      return;
    }
    FAIL() << "no unanswered call";
  }
  void answerSessions(const QJsonObject& reply) { answer(reply, 0, {}, QStringLiteral("sessions")); }
  void fail(const QString& code) { answer({}, 1, code); }
  QStringList lastArguments() const { return calls.back().arguments; }
  // Answers every enrichment command with an empty page.
  void drainEnrichment() {
    while (!calls.back().answered && calls.back().arguments.contains(QStringLiteral("list")) &&
           calls.back().arguments.contains(QStringLiteral("--scope"))) {
      answer(json(R"({"available":true,"records":[]})"), 0, {}, QStringLiteral("list"));
    }
  }
  void loadPage(const QJsonObject& page) {
    core->loadSessions(true);
    answer(page);
    drainEnrichment();
  }
  const HistoryTreeNode* node(const QString& scope) const { return core->treeByScope().value(scope, nullptr); }

  RecordingView view;
  std::vector<Call> calls;
  size_t answered = 0;
  int treeSelections = 0;
  std::vector<std::pair<int, std::function<void()>>> timers;
  std::unique_ptr<LocalHistoryCore> core;
};

TEST(HistoryRules, RelayCallIdIsCallPrefixAndSha256OfTheDomainAZeroByteAndTheId) {
  QByteArray bytes("halvix-desktop-call-v1");
  bytes.append(char(0)).append("req-1");
  const QString expected = "call_" + QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
  EXPECT_EQ(history::relayCallId(QStringLiteral("req-1")), expected);
  EXPECT_EQ(expected.size(), 69);
  // A fixed vector computed outside this program: sha256(b"halvix-desktop-call-v1\x00abc").
  EXPECT_EQ(history::relayCallId(QStringLiteral("abc")),
            "call_" + QString::fromLatin1(QCryptographicHash::hash(QByteArray("halvix-desktop-call-v1\0abc", 26),
                                                                   QCryptographicHash::Sha256).toHex()));
}

TEST(HistoryRules, ScopeDecodingIsStrictBase64UrlOfExactlyThreeStrings) {
  const auto encode = [](const char* text) {
    return QString::fromLatin1(QByteArray(text).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
  };
  const struct {
    QString scope;
    std::optional<QString> third;
  } cases[] = {
      {scopeOf(QStringLiteral("conv-1")), QStringLiteral("conv-1")},
      {scopeOf(QStringLiteral("??>>")), QStringLiteral("??>>")},  // "-" and "_" in the text
      {encode(R"(["a","b"])"), std::nullopt},
      {encode(R"(["a","b","c","d"])"), std::nullopt},
      {encode(R"(["a","b",3])"), std::nullopt},
      {encode(R"({"a":1})"), std::nullopt},
      {QStringLiteral("not base64!"), std::nullopt},
      {QStringLiteral("作用域"), std::nullopt},
      {QString(), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(history::scopeThirdElement(c.scope), c.third) << c.scope.toStdString();
}

TEST(HistoryRules, LastPathComponentIgnoresTrailingSeparators) {
  const struct {
    const char* path;
    const char* last;
  } cases[] = {
      {"/Users/lin/notes/", "notes"}, {"/Users/lin/notes", "notes"}, {"/Users/lin/notes//", "notes"},
      {"notes/", "notes"},            {"notes", "notes"},            {"/notes", "notes"},
      {"/", ""},                      {"///", ""},                   {"", ""},
      {"a b/笔记 1/", "笔记 1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(history::lastPathComponent(QString::fromUtf8(c.path)), QString::fromUtf8(c.last)) << c.path;
  }
}

TEST(HistoryRules, RecordStatusTable) {
  using history::StatusTone;
  const struct {
    const char* record;
    const char* text;
    StatusTone tone;
  } cases[] = {
      {R"({"unreadable":1,"executionPhase":"running"})", "记录不可读", StatusTone::bad},
      {R"({"phase":"started","isError":true})", "异常：执行状态待确认", StatusTone::amber},
      {R"({"executionPhase":"unknown"})", "异常：执行状态待确认", StatusTone::amber},
      {R"({"executionPhase":"not_started","isError":1})", "失败 · 未执行", StatusTone::bad},
      {R"({"executionPhase":"not_started"})", "未执行", StatusTone::secondary},
      {R"({"executionPhase":"terminal","isError":true})", "失败 · 已结束", StatusTone::bad},
      {R"({"executionPhase":"terminal"})", "执行已结束", StatusTone::secondary},
      {R"({"executionPhase":"running","isError":true})", "返回错误 · 执行中", StatusTone::amber},
      {R"({"executionPhase":"running"})", "执行中", StatusTone::signal},
      {R"({"isError":true})", "返回错误", StatusTone::bad},
      {R"({"executionPhase":5,"isError":"true"})", "回执已返回", StatusTone::secondary},
      {R"({"unreadable":"1"})", "回执已返回", StatusTone::secondary},
  };
  for (const auto& c : cases) {
    const auto status = history::recordStatus(json(c.record));
    EXPECT_EQ(status.text, QString::fromUtf8(c.text)) << c.record;
    EXPECT_EQ(status.tone, c.tone) << c.record;
  }
}

TEST(HistoryRules, FormattedDetailShowsTheChangeOrLeavesTheTextAlone) {
  const QString change =
      QStringLiteral(R"({"output":{"structuredContent":{"change":{"textAvailable":true,"removedText":"","addedText":"new","truncated":true}}}})");
  EXPECT_EQ(history::formattedDetail(change), QStringLiteral("文件变更片段\n（片段已截断）\n变更前：\n（空）\n\n变更后：\nnew\n\n完整回执\n") + change);
  for (const QString& unchanged :
       {QStringLiteral("plain text, not JSON"), QStringLiteral("[1,2]"),
        QStringLiteral(R"({"output":{"structuredContent":{"change":{"textAvailable":1}}}})"),
        QStringLiteral(R"({"output":{"structuredContent":"x"}})")}) {
    EXPECT_EQ(history::formattedDetail(unchanged), unchanged);
  }
}

// A backend time too large for any date (found by fuzzing: its conversion to an instant was undefined) reads as
// no time, like one that is not above 0.
TEST(HistoryRules, EpochMillisecondsAboveZeroAndBelowTwoToTheSixtyThird) {
  const struct {
    const char* member;
    std::optional<double> millis;
  } cases[] = {
      {R"({"t":1773126000000})", 1773126000000.0},
      {R"({"t":0})", std::nullopt},
      {R"({"t":-5})", std::nullopt},
      {R"({"t":"1773126000000"})", std::nullopt},
      {R"({"t":9223372036854774784})", 9223372036854774784.0},  // the largest double below 2^63
      {R"({"t":9223372036854775808})", std::nullopt},
      {R"({"t":1e300})", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(history::positiveMillis(json(c.member), QStringLiteral("t")), c.millis) << c.member;
  const QTimeZone utc = QTimeZone::utc();
  EXPECT_EQ(history::sessionTimeText(history::positiveMillis(json(R"({"t":1e300})"), QStringLiteral("t")),
                                     QDate(2026, 3, 10), utc),
            QStringLiteral("时间未记录"));
}

TEST(HistoryRules, ShortDigestsGrowOnlyPastASharedPrefix) {
  // Find two scopes whose digests share their first 6 characters.
  QHash<QString, QString> byPrefix;
  QString first, second;
  for (int i = 0; second.isEmpty(); ++i) {
    const QString scope = QStringLiteral("s%1").arg(i);
    const QString prefix = history::scopeDigest(scope).left(6);
    if (byPrefix.contains(prefix)) {
      first = byPrefix.value(prefix);
      second = scope;
    }
    byPrefix.insert(prefix, scope);
  }
  const QString a = history::scopeDigest(first), b = history::scopeDigest(second);
  qsizetype common = 0;
  while (a.at(common) == b.at(common)) ++common;
  const auto shorts = shortDigests({first, second, QStringLiteral("other")});
  EXPECT_EQ(shorts.value(first), a.left(common + 1));
  EXPECT_GE(shorts.value(first).size(), 7);
  EXPECT_EQ(shortDigests({first}).value(first), a.left(4));
}

TEST_F(History, SessionPageAndCommandsCarryTheBackupConfigUntilTheCurrentHistoryReturns) {
  core->loadSessions(true);
  EXPECT_EQ(lastArguments(), QStringList({"app-history", "--action", "sessions", "--limit", "50", "--after", "0"}));
  EXPECT_FALSE(core->chooseBackupFile(QStringLiteral("/backups/one/Agent.sqlite")));
  EXPECT_EQ(core->historyConfigPath(), std::nullopt);
  ASSERT_TRUE(core->chooseBackupFile(QStringLiteral("/backups/one/agent.sqlite")));
  EXPECT_EQ(view.page.historySource, QStringLiteral("只读备份：/backups/one"));
  EXPECT_TRUE(view.page.currentHistoryShown);
  // The first page's late success changes nothing.
  answer(json(R"({"available":true,"sessions":[{"scope":"old","sessionId":"old"}]})"));
  EXPECT_TRUE(core->treeRoots().empty());
  answer(json(R"({"available":true,"sessions":[{"scope":"s1","sessionId":"one","projectPath":"/p/a"}],"unassignedCount":2})"));
  EXPECT_EQ(lastArguments().mid(lastArguments().size() - 2), QStringList({"--config", "/backups/one/config.json"}));
  core->setHistoryVisible(true);
  core->chooseNode(node(QStringLiteral("s1")));
  core->toggleRecords();
  for (const Call& call : calls) {
    if (call.arguments.first() == QLatin1String("app-history") && &call != &calls.front()) {
      EXPECT_EQ(call.arguments.mid(call.arguments.size() - 2), QStringList({"--config", "/backups/one/config.json"}))
          << call.arguments.join(' ').toStdString();
    }
  }
  const size_t before = calls.size();
  core->showCurrentHistory();
  EXPECT_EQ(view.page.historySource, QStringLiteral("当前连接的本机记录"));
  EXPECT_FALSE(view.page.currentHistoryShown);
  ASSERT_GT(calls.size(), before);
  for (size_t i = before; i < calls.size(); ++i) EXPECT_FALSE(calls[i].arguments.contains(QStringLiteral("--config")));
  // Every reply to a request made before the switch is dropped, also successes.
  const auto rootsBefore = core->treeRoots().size();
  for (size_t i = 0; i < before; ++i) {
    if (calls[i].answered) continue;
    const HistoryCompletion done = calls[i].done;
    done(0, json(R"({"available":true,"sessions":[{"scope":"x","sessionId":"x"}],"total":3,"records":[{"record":"r"}],"text":"t"})"), {});
  }
  EXPECT_EQ(core->treeRoots().size(), rootsBefore);
  EXPECT_TRUE(core->rows().empty());
  EXPECT_EQ(view.page.filterProject, QStringLiteral("选择一段会话"));
}

TEST_F(History, ASessionPageRequestedBeforeRefreshChangesNothing) {
  core->loadSessions(true);
  core->refresh();
  answer(json(R"({"available":true,"sessions":[{"scope":"old","sessionId":"old"}]})"));
  EXPECT_TRUE(core->treeRoots().empty());
  EXPECT_TRUE(core->sessionLoading());
  answer(json(R"({"available":true,"sessions":[]})"));
  EXPECT_EQ(view.page.treeMessage, QStringLiteral("暂无已保存的会话记录。"));
  EXPECT_TRUE(view.page.treeMessageVisible);
}

TEST_F(History, TreeGroupsSortsAndTitlesSessions) {
  loadPage(json(R"({"available":true,"hasMore":true,"nextOffset":50,"sessions":[
    {"scope":"a","sessionId":"A","latestAt":1773126000000,"projectPath":"C:\\work\\app","title":"  Fix login\nmore","clientName":"Claude"},
    {"scope":"b","sessionId":"B","latestAt":1773126000000,"projectPath":"/home/u/app","account":"本地模拟"},
    {"scope":"c","sessionId":"C","account":"acct-7","identityKind":"host","sessionCount":3,"count":12},
    {"scope":"d","latestAt":1773039600000},
    {"scope":"e","sessionId":"E","latestAt":"1773126000000","identityKind":"Host"},
    {"sessionId":"no scope"}
  ]})"));
  ASSERT_EQ(core->treeRoots().size(), 4u);  // two "app" groups, "其他", more
  const auto& roots = core->treeRoots();
  EXPECT_EQ(roots[0]->name, QStringLiteral("app"));
  EXPECT_EQ(roots[0]->key, QStringLiteral("project:C:\\work\\app"));
  EXPECT_EQ(roots[1]->name, QStringLiteral("app"));
  EXPECT_EQ(roots[1]->key, QStringLiteral("project:/home/u/app"));
  EXPECT_EQ(roots[2]->key, QStringLiteral("project:其他"));
  EXPECT_EQ(roots[3]->kind, HistoryTreeNode::Kind::more);
  EXPECT_EQ(roots[0]->children[0]->name, QStringLiteral("Fix login"));
  EXPECT_EQ(roots[0]->children[0]->subtitle, QStringLiteral("Claude · 今天 15:00"));
  // "本地模拟" never titles a session: the id does.
  EXPECT_EQ(roots[1]->children[0]->name, QStringLiteral("B"));
  // Stable order: "e" (text time, so 0) arrived after "c" (no time); both last, "时间未记录".
  const auto& others = roots[2]->children;
  ASSERT_EQ(others.size(), 2u);
  EXPECT_EQ(others[0]->key, QStringLiteral("session:c"));
  EXPECT_EQ(others[0]->name, QStringLiteral("acct-7 · ") + history::scopeDigest(QStringLiteral("c")).left(4));
  EXPECT_EQ(others[0]->subtitle, QStringLiteral("时间未记录"));
  EXPECT_EQ(others[0]->help, QStringLiteral("已关联宿主对话\nHalvix 会话：3 个\n示例会话 ID：C\n账户标识：acct-7\n12 条操作记录"));
  EXPECT_TRUE(others[1]->help->startsWith(QStringLiteral("宿主对话标识未记录\nHalvix 会话：1 个")));
  EXPECT_EQ(node(QStringLiteral("d")), nullptr);
  EXPECT_EQ(core->sessionOrder().size(), 5);
  // No "unassignedCount": no unassigned node.
  EXPECT_EQ(node(unassignedScope), nullptr);
  // A rebuild keeps the open groups open.
  core->updateTopology({});
  EXPECT_EQ(view.expanded.size(), 3);
}

TEST_F(History, GroupNameIsTheFolderPathsLastComponentEvenWithATrailingSeparator) {
  // One session per case: its folder facts, the group it is filed under and that group's key.
  const struct {
    const char* facts;
    const char* group;
    const char* key;
  } cases[] = {
      {R"("projectPath":"/Users/lin/notes/")", "notes", "project:/Users/lin/notes/"},
      {R"("projectPath":"/Users/lin/notes")", "notes", "project:/Users/lin/notes"},
      {R"("projectPath":"C:\\code\\proj\\")", "proj", "project:C:\\code\\proj\\"},
      {R"("projectPath":"/srv/site//")", "site", "project:/srv/site//"},
      {R"("projectPath":"///")", "其他", "project:///"},
      {R"("projectPath":"\\","projectName":"named")", "named", "project:\\"},
      {R"("folderPath":"/x/docs/")", "docs", "project:/x/docs/"},
  };
  QString sessions;
  for (size_t i = 0; i < std::size(cases); ++i) {
    sessions += QStringLiteral(R"(%1{"scope":"s%2","sessionId":"S%2","latestAt":%3,%4})")
                    .arg(i ? "," : "")
                    .arg(i)
                    .arg(2000000000000 - qint64(i))
                    .arg(QString::fromUtf8(cases[i].facts));
  }
  loadPage(json(QStringLiteral(R"({"available":true,"sessions":[%1]})").arg(sessions).toUtf8().constData()));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const HistoryTreeNode* session = node(QStringLiteral("s%1").arg(i));
    ASSERT_NE(session, nullptr) << cases[i].facts;
    EXPECT_EQ(session->parent->name, QString::fromUtf8(cases[i].group)) << cases[i].facts;
    EXPECT_EQ(session->parent->key, QString::fromUtf8(cases[i].key)) << cases[i].facts;
  }
}

TEST_F(History, ClosedGroupsStayClosedNewOnesOpenAndHiddenPageSelectsNothing) {
  loadPage(json(R"({"available":true,"hasMore":true,"sessions":[{"scope":"a","sessionId":"A","projectPath":"/p/one"}]})"));
  core->chooseNode(node(QStringLiteral("a")));
  EXPECT_EQ(treeSelections, 1);
  EXPECT_EQ(view.selected, nullptr);  // the page is hidden
  answer(json(R"({"available":true})"));  // statistics
  view.expanded.clear();              // the user closes "one"
  core->setHistoryVisible(true);
  core->chooseNode(core->treeRoots().back().get());  // more
  EXPECT_EQ(treeSelections, 1);
  EXPECT_EQ(lastArguments().mid(3, 4), QStringList({"--limit", "50", "--after", "0"}));
  answer(json(R"({"available":true,"sessions":[{"scope":"b","sessionId":"B","projectPath":"/p/two"}]})"));
  EXPECT_EQ(view.expanded, QSet<QString>({QStringLiteral("project:/p/two")}));
  EXPECT_EQ(view.selected, node(QStringLiteral("a")));
  EXPECT_EQ(core->selectedSession(), QStringLiteral("a"));
  // A group cannot be chosen.
  core->chooseNode(core->treeRoots().front().get());
  EXPECT_EQ(core->selectedSession(), QStringLiteral("a"));
}

TEST_F(History, ResetKeepsTheSelectedSessionAndTheWatchdogSaysItIsStillRunning) {
  loadPage(json(R"({"available":true,"sessions":[{"scope":"a","sessionId":"A"}],"unassignedCount":4})"));
  core->chooseNode(node(QStringLiteral("a")));
  core->refresh();
  ASSERT_FALSE(timers.empty());
  timers.back().second();
  EXPECT_EQ(view.page.treeMessage, QStringLiteral("读取尚未结束，原查询仍在运行。"));
  answerSessions(json(R"({"available":true,"sessions":[{"scope":"b","sessionId":"B"}]})"));
  EXPECT_NE(node(QStringLiteral("a")), nullptr);
  EXPECT_NE(node(QStringLiteral("b")), nullptr);
  EXPECT_EQ(node(unassignedScope), nullptr);
}

TEST_F(History, FailuresShowTheirCodeAndKeepTheTree) {
  loadPage(json(R"({"available":true,"sessions":[{"scope":"a","sessionId":"A"}]})"));
  core->refresh();
  fail(QStringLiteral("APP_UNAVAILABLE"));
  EXPECT_EQ(view.page.treeMessage, QStringLiteral("会话列表暂不可读取（APP_UNAVAILABLE）。"));
  EXPECT_NE(node(QStringLiteral("a")), nullptr);
  core->refresh();
  answer(json(R"({"available":false,"reason":"HISTORY_DATABASE_NOT_FOUND"})"));
  EXPECT_EQ(view.page.treeMessage, QStringLiteral("尚未找到本机记录库。"));
  core->refresh();
  answer(json(R"({"available":"true"})"));
  EXPECT_EQ(view.page.treeMessage, QStringLiteral("本机记录库中没有可读取的历史表。"));
}

TEST_F(History, EnrichmentReadsMorePagesOnlyWhileNoFolderWasFound) {
  core->loadSessions(true);
  answer(json(R"({"available":true,"sessions":[{"scope":"a","sessionId":"A"},{"scope":"b","sessionId":"B"}],"nextOffset":3.5})"));
  EXPECT_EQ(lastArguments(), QStringList({"app-history", "--action", "list", "--scope", "a", "--limit", "50", "--after", "0"}));
  answer(json(R"({"available":true,"hasMore":true,"nextOffset":50,"records":[
    {"record":"r1","projectPath":"未关联文件夹","clientName":" 这台 Mac "},{"requestId":"q2","record":"r2"},{"record":"r1"}]})"));
  EXPECT_EQ(lastArguments().last(), QStringLiteral("50"));
  answer(json(R"({"available":true,"hasMore":true,"nextOffset":50,"records":[{"record":"r3"}]})"));  // did not grow
  EXPECT_EQ(lastArguments().mid(3, 2), QStringList({"--scope", "b"}));
  answer(json(R"({"available":true,"hasMore":true,"nextOffset":50,"records":[{"requestId":"q9","folderName":"site"}]})"));
  EXPECT_EQ(core->sessionDetails().value("a").value("requestIds").toArray(), QJsonArray({"r1", "q2", "r3"}));
  EXPECT_EQ(core->sessionDetails().value("b").value("folderName").toString(), QStringLiteral("site"));
  EXPECT_EQ(node(QStringLiteral("b"))->parent->name, QStringLiteral("site"));
  // "nextOffset" 3.5 counts as missing: the next page starts where this one did.
  const size_t before = calls.size();
  core->loadSessions(false);
  EXPECT_EQ(lastArguments().last(), QStringLiteral("0"));
  answer(json(R"({"available":true,"sessions":[{"scope":"c","sessionId":"C"}]})"));
  // Sessions with details are skipped without a command.
  ASSERT_EQ(calls.size(), before + 2);
  EXPECT_EQ(lastArguments().mid(3, 2), QStringList({"--scope", "c"}));
}

TEST_F(History, RelayContextNamesClientsProjectsAndTitles) {
  loadPage(json(R"({"available":true,"sessions":[
    {"scope":"s1","sessionId":"shared"},{"scope":"s2","sessionId":"conv-2"},{"scope":"s3","sessionId":"conv-3"}]})"));
  FlightTopologySnapshot snapshot;
  snapshot.clients = {FlightTopologyNode{.name = "Claude", .id = "c1"}, FlightTopologyNode{.name = "Codex", .id = "c2"}};
  snapshot.machines = {FlightTopologyNode{.name = "Mac", .id = "m1"}};
  snapshot.conversations = {FlightConversation{.id = "conv-1", .clientId = "c1"}, FlightConversation{.id = "conv-2", .clientId = "c2"}};
  snapshot.bindings = {FlightBinding{.id = "b1", .machineId = "m1", .kind = "folder", .label = "/x/alpha"},
                       FlightBinding{.id = "b2", .machineId = "m1", .kind = "folder", .label = "/x/beta"},
                       FlightBinding{.id = "b3", .machineId = "m1", .kind = "device", .label = "/x/gamma"},
                       FlightBinding{.id = "b4", .machineId = "elsewhere", .kind = "folder", .label = "/x/delta"}};
  snapshot.links = {FlightLink{.conversationId = "conv-1", .bindingId = "b1"}, FlightLink{.conversationId = "conv-1", .bindingId = "b2"},
                    FlightLink{.conversationId = "conv-2", .bindingId = "b1"}, FlightLink{.conversationId = "conv-2", .bindingId = "b3"},
                    FlightLink{.conversationId = "conv-2", .bindingId = "b4"}};
  snapshot.calls = {FlightCall{.id = history::relayCallId("q1"), .conversationId = "conv-1"},
                    FlightCall{.id = history::relayCallId("q2"), .conversationId = "conv-2"},
                    FlightCall{.id = "call_orphan", .conversationId = "none"}};
  snapshot.wirePayload = json(R"({"conversations":[
      {"id":"conv-1","clientId":"c1","sessionId":"shared","title":"  "},
      {"id":"conv-2","clientId":"c2","sessionId":"shared","name":"Ship it","hostConversationScope":"conv-3"},
      {"id":5}],
    "bindings":[{"id":"b1","project":{"name":"/y/Alpha Project"}}]})");
  core->updateTopology(snapshot);
  EXPECT_EQ(core->callClients().size(), 2);
  const auto& facts = core->topologyMetadata();
  EXPECT_FALSE(facts.contains("shared"));
  EXPECT_EQ(facts.value("conv-1").project, QStringLiteral("其他"));
  EXPECT_EQ(facts.value("conv-1").title, std::nullopt);
  EXPECT_EQ(facts.value("conv-2").project, QStringLiteral("Alpha Project"));
  EXPECT_EQ(facts.value("conv-2").title, QStringLiteral("Ship it"));
  EXPECT_EQ(facts.value("conv-3").client, QStringLiteral("Codex"));
  EXPECT_EQ(node("s2")->name, QStringLiteral("Ship it"));
  EXPECT_EQ(node("s2")->parent->name, QStringLiteral("Alpha Project"));
  EXPECT_EQ(node("s1")->name, QStringLiteral("shared"));

  // A session reaching one client through its request ids shows it; two clients show none.
  core->refresh();
  answer(json(R"({"available":true,"sessions":[{"scope":"one","sessionId":"u1"},{"scope":"two","sessionId":"u2"}]})"));
  answer(json(R"({"available":true,"records":[{"requestId":"q1"},{"requestId":"q1b"}]})"));
  answer(json(R"({"available":true,"records":[{"requestId":"q1"},{"requestId":"q2"}]})"));
  EXPECT_EQ(node("one")->subtitle, QStringLiteral("Claude · 时间未记录"));
  EXPECT_EQ(node("two")->subtitle, QStringLiteral("时间未记录"));
  core->switchHistory(std::nullopt);
  EXPECT_EQ(core->callClients().size(), 2);
  core->clearTopologyContext();
  EXPECT_TRUE(core->callClients().empty());
  EXPECT_TRUE(core->topologyMetadata().empty());
}

TEST_F(History, RelayFolderNamesIgnoreATrailingSeparator) {
  FlightTopologySnapshot snapshot;
  snapshot.machines = {FlightTopologyNode{.name = "Mac", .id = "m1"}};
  snapshot.bindings = {FlightBinding{.id = "b1", .machineId = "m1", .kind = "folder", .label = "/Users/lin/notes/"},
                       FlightBinding{.id = "b2", .machineId = "m1", .kind = "folder", .label = "/"}};
  snapshot.links = {FlightLink{.conversationId = "conv-1", .bindingId = "b1"},
                    FlightLink{.conversationId = "conv-2", .bindingId = "b2"}};
  snapshot.wirePayload = json(R"({"conversations":[{"id":"conv-1"},{"id":"conv-2"}]})");
  core->updateTopology(snapshot);
  EXPECT_EQ(core->topologyMetadata().value("conv-1").project, QStringLiteral("notes"));
  // A label of separators only names no folder.
  EXPECT_EQ(core->topologyMetadata().value("conv-2").project, QStringLiteral("其他"));
}

TEST_F(History, CallClientsKeepTheNewestTenThousand) {
  FlightTopologySnapshot snapshot;
  snapshot.clients = {FlightTopologyNode{.name = "Claude", .id = "c1"}};
  snapshot.conversations = {FlightConversation{.id = "conv", .clientId = "c1"}};
  for (int i = 0; i < LocalHistoryCore::maxCallClients + 5; ++i) {
    snapshot.calls.push_back(FlightCall{.id = QStringLiteral("call_%1").arg(i), .conversationId = "conv"});
  }
  core->updateTopology(snapshot);
  EXPECT_EQ(core->callClients().size(), LocalHistoryCore::maxCallClients);
  EXPECT_FALSE(core->callClients().contains("call_4"));
  EXPECT_TRUE(core->callClients().contains("call_5"));
}

TEST_F(History, RecordsPagesStatusAndCollapse) {
  loadPage(json(R"({"available":true,"sessions":[],"unassignedCount":7})"));
  core->setHistoryVisible(true);
  core->chooseNode(node(unassignedScope));
  EXPECT_FALSE(view.page.plansShown);
  EXPECT_EQ(view.page.filterProject, QStringLiteral("未关联会话的记录"));
  EXPECT_EQ(view.page.filterMeta, QStringLiteral("7 条记录未保存会话 ID，无法可靠归入某段对话。\n轮次与发起者：未记录"));
  EXPECT_EQ(lastArguments(), QStringList({"app-history", "--action", "statistics", "--limit", "30", "--after", "0", "--session", "@unassigned"}));
  answer(json(R"({"available":true,"total":3,"tools":[{"tool":"click","count":2},{"count":1}]})"));
  EXPECT_EQ(view.page.statisticsText, QStringLiteral("共 3 条已保存记录\nclick × 2   ·   未记录工具 × 1"));
  core->toggleRecords();
  EXPECT_EQ(lastArguments(), QStringList({"app-history", "--action", "list", "--limit", "50", "--after", "0", "--session", "@unassigned"}));
  QJsonArray page;
  for (int i = 0; i < 50; ++i) page.append(QJsonObject{{"record", QStringLiteral("r%1").arg(i)}});
  answer(QJsonObject{{"available", true}, {"records", page}, {"nextOffset", 50}, {"hasMore", true}});
  EXPECT_EQ(view.page.status, QStringLiteral("按记录时间从新到旧 · 已显示 50 条，还有更早记录。"));
  core->loadMore();
  EXPECT_EQ(lastArguments().at(6), QStringLiteral("50"));
  answer(QJsonObject{{"available", true}, {"records", page}, {"nextOffset", 100}, {"hasMore", false}});
  EXPECT_EQ(view.page.status, QStringLiteral("按记录时间从新到旧 · 已显示 100 条。"));
  EXPECT_FALSE(view.page.moreShown);
  core->loadMore();
  fail(QStringLiteral("CLI_BROKEN"));
  EXPECT_EQ(view.page.status, QStringLiteral("本机记录暂不可读取（CLI_BROKEN）。"));
  EXPECT_EQ(view.rows.size(), 100u);
  EXPECT_TRUE(view.page.tableShown);
  // Collapsing drops the reply in flight.
  core->toggleRecords();
  core->toggleRecords();
  core->toggleRecords();
  answer(json(R"({"available":true,"records":[{"record":"late"}]})"));
  EXPECT_TRUE(core->rows().empty());
  EXPECT_EQ(view.page.status, QStringLiteral("正在读取本机记录…"));
  EXPECT_FALSE(view.page.recordsShown);
  EXPECT_EQ(view.page.toggleRecordsLabel, QStringLiteral("查看操作记录"));
}

TEST_F(History, EmptyAndUnavailableRecords) {
  loadPage(json(R"({"available":true,"sessions":[{"scope":"a","sessionId":"A"}]})"));
  core->chooseNode(node("a"));
  answer(json(R"({"available":true})"));
  core->toggleRecords();
  EXPECT_EQ(lastArguments().mid(7), QStringList({"--scope", "a"}));
  answer(json(R"({"available":true})"));
  EXPECT_EQ(view.page.emptyTitle, QStringLiteral("此范围暂无本机记录"));
  EXPECT_EQ(view.page.status, QStringLiteral("只显示此机器已保存的记录。"));
  core->toggleRecords();
  core->toggleRecords();
  answer(json(R"({"available":false,"reason":"HISTORY_DATABASE_NOT_FOUND"})"));
  EXPECT_EQ(view.page.emptyTitle, QStringLiteral("本机记录不可用"));
  EXPECT_EQ(view.page.emptyHelp, QStringLiteral("尚未找到本机记录库。"));
}

TEST_F(History, DetailIsShownRawThenFormattedAndFailuresKeepWhatWasRead) {
  loadPage(json(R"({"available":true,"sessions":[{"scope":"a","sessionId":"A"}]})"));
  core->chooseNode(node("a"));
  answer(json(R"({"available":true})"));
  core->toggleRecords();
  answer(json(R"({"available":true,"records":[
    {"record":"r1","folderName":"app","folderPath":"/p/app","folderPathTruncated":true,"source":"copy","machineName":"Mac","machineId":"m-1","account":"acct","sessionId":"A"},
    {"tool":"no id"}]})"));
  core->selectRecord(0);
  EXPECT_EQ(view.page.detailProject, QStringLiteral("app"));
  EXPECT_EQ(view.page.detailPath, QStringLiteral("/p/app…（完整路径见原始详情）"));
  EXPECT_EQ(view.page.detailMeta, QStringLiteral("来源：已汇集副本 · 机器：Mac · m-1\n账户标识：acct · 会话：A"));
  EXPECT_EQ(lastArguments(), QStringList({"app-history", "--action", "detail", "--record", "r1", "--after", "0"}));
  const QString full = QStringLiteral(R"({"output":{"structuredContent":{"change":{"textAvailable":true,"addedText":"b"}}}})");
  answer(QJsonObject{{"text", full.left(20)}, {"nextOffset", 20}, {"hasMore", true}});
  EXPECT_EQ(view.page.detailText, full.left(20));
  EXPECT_TRUE(view.page.detailMoreShown);
  core->loadMoreDetail();
  EXPECT_EQ(lastArguments().last(), QStringLiteral("20"));
  answer(QJsonObject{{"text", full.mid(20)}});
  EXPECT_TRUE(view.page.detailText.startsWith(QStringLiteral("文件变更片段\n变更前：\n（空）\n\n变更后：\nb")));
  core->loadMoreDetail();
  fail(QStringLiteral("DETAIL_GONE"));
  EXPECT_EQ(view.page.detailText, QStringLiteral("记录详情暂不可读取（DETAIL_GONE）。"));
  // A row without "record" clears the detail.
  core->selectRecord(1);
  EXPECT_EQ(core->selectedRecord(), std::nullopt);
  EXPECT_EQ(view.page.detailText, QStringLiteral("选择一条记录查看实际参数和回执。"));
  EXPECT_FALSE(view.page.detailContextShown);
}

TEST_F(History, StatisticsTotalChangeAsksForARefreshAndFailuresKeepTheLines) {
  loadPage(json(R"({"available":true,"sessions":[{"scope":"a","sessionId":"A","sessionCount":3,"count":9,"account":"acct"}]})"));
  core->chooseNode(node("a"));
  EXPECT_EQ(view.page.filterPath, QStringLiteral("关联 3 个 Halvix 会话，例如：A"));
  EXPECT_TRUE(view.page.filterMeta.startsWith(QStringLiteral("最近操作：未记录 · 9 条记录 · 账户标识 acct\n宿主对话标识未记录")));
  EXPECT_EQ(view.plans, std::vector<QString>{QStringLiteral("a")});
  answer(json(R"({"available":true,"total":10,"tools":[{"tool":"type","count":6}],"hasMore":true,"nextOffset":1})"));
  core->loadMoreStatistics();
  EXPECT_EQ(lastArguments().at(6), QStringLiteral("1"));
  answer(json(R"({"available":true,"total":12,"tools":[{"tool":"click","count":4}]})"));
  EXPECT_EQ(view.page.statisticsText, QStringLiteral("加载期间记录数量发生变化，请刷新统计。"));
  EXPECT_EQ(view.page.statisticsMoreLabel, QStringLiteral("刷新统计"));
  core->loadMoreStatistics();
  EXPECT_EQ(lastArguments().at(6), QStringLiteral("0"));
  answer(json(R"({"available":true,"total":12,"tools":[{"tool":"type","count":8}],"hasMore":true,"nextOffset":1})"));
  core->loadMoreStatistics();
  fail(QStringLiteral("STATS_DOWN"));
  EXPECT_EQ(view.page.statisticsText, QStringLiteral("type × 8\n统计暂不可读取（STATS_DOWN）。"));
  EXPECT_EQ(view.page.statisticsMoreLabel, QStringLiteral("重试统计"));
  core->loadMoreStatistics();
  EXPECT_EQ(lastArguments().at(6), QStringLiteral("1"));
  // Choosing the same session again only tells the delegate.
  const size_t before = calls.size();
  core->chooseNode(node("a"));
  EXPECT_EQ(calls.size(), before);
}

TEST_F(History, ACompletionBeforeRunReturnsIsHandled) {
  core = std::make_unique<LocalHistoryCore>(
      [](const QStringList&, HistoryCompletion done) { done(1, std::nullopt, QStringLiteral("APP_UNAVAILABLE")); },
      [] {}, [] {});
  core->attach(&view);
  core->loadSessions(true);
  EXPECT_FALSE(core->sessionLoading());
  EXPECT_EQ(view.page.treeMessage, QStringLiteral("会话列表暂不可读取（APP_UNAVAILABLE）。"));
}

}  // namespace
