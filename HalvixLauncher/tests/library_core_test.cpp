// The Skills and MCP page's rules without widgets: a scripted `run`, a scheduler the test fires by hand for
// the 15-second read limits, and a recording view.
#include <gtest/gtest.h>
#include "support/QtPrinting.h"

#include "library/core/MachineLibraryCore.h"
#include "library/core/MachineLibraryRules.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace library;

namespace {

QJsonObject json(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

struct Call {
  QStringList arguments;
  BackendCompletion done;
  bool answered = false;
};

struct RecordingView : MachineLibraryView {
  MachineLibraryPageState page;
  int reloads = 0;
  QStringList offered;
  std::function<void(std::optional<int>)> choose;
  void pageChanged(const MachineLibraryPageState& state) override { page = state; }
  void rowsReloaded(bool) override { ++reloads; }
  void pickServer(const QStringList& titles, std::function<void(std::optional<int>)> chosen) override {
    offered = titles;
    choose = std::move(chosen);
  }
};

QJsonObject skill(const char* name, const char* path, const char* source, const char* state = "available") {
  return QJsonObject{{"name", name}, {"path", path}, {"source", source}, {"state", state}};
}

class Library : public ::testing::Test {
 protected:
  void SetUp() override {
    core = std::make_unique<MachineLibraryCore>(
        [this](const QStringList& arguments, BackendCompletion done) { calls.push_back({arguments, std::move(done)}); },
        [this](int ms, std::function<void()> work) {
          EXPECT_EQ(ms, 15000);
          limits.push_back(std::move(work));
        });
    core->attach(&view);
  }
  Call& pending() {
    for (Call& call : calls) {
      if (!call.answered) return call;
    }
    throw std::runtime_error("no unanswered call");
  }
  void answer(const QJsonObject& reply, std::int32_t status = 0, const QString& code = QStringLiteral("UPDATE_FAILED")) {
    Call& call = pending();
    call.answered = true;
    const BackendCompletion done = call.done;
    done(status, status == 0 ? std::optional<QJsonObject>(reply) : std::nullopt, code);
  }
  void fail(const QString& code) { answer({}, 1, code); }
  QStringList pendingArguments() { return pending().arguments; }
  // Activation with a list and a one-page scan.
  void open(const QString& kind, const QJsonObject& list, const QJsonObject& scan) {
    core->activate(kind);
    answer(list);
    answer(scan);
  }
  int rowNamed(const QString& name) const {
    const auto& rows = core->entries();
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].value("name").toString() == name || rows[i].value("heading").toString() == name) return int(i);
    }
    return -1;
  }

  RecordingView view;
  std::vector<Call> calls;
  std::vector<std::function<void()>> limits;
  std::unique_ptr<MachineLibraryCore> core;
};

TEST_F(Library, AReplyAfterItsLimitAndALimitAfterItsReplyChangeNothing) {
  core->activate("skill");
  EXPECT_EQ(view.page.status, QStringLiteral("已添加列表暂不可用。"));
  EXPECT_EQ(pendingArguments(), QStringList({"machine-library", "--action", "list"}));
  limits[0]();  // the list's limit: the scan starts with the limit's text leading
  EXPECT_EQ(view.page.status, QStringLiteral("正在扫描本机…"));
  calls[0].done(0, json(R"({"skills":[{"name":"late","path":"/l"}]})"), {});
  calls[0].answered = true;
  EXPECT_TRUE(core->registered().empty());
  answer(json(R"({"skills":[]})"));
  EXPECT_EQ(view.page.status, QStringLiteral("已添加列表读取未完成，请检查系统文件访问权限。 已添加列表暂不可用。 发现 0 项；勾选需要的项目后添加。"));
  limits[1]();  // the scan page's limit after its reply
  EXPECT_EQ(view.page.status, QStringLiteral("已添加列表读取未完成，请检查系统文件访问权限。 已添加列表暂不可用。 发现 0 项；勾选需要的项目后添加。"));
  EXPECT_FALSE(core->busy());
  EXPECT_TRUE(view.page.scanEnabled);
}

TEST_F(Library, OpeningMcpDuringAScanSwitchesAtOnceAndTheScanShowsForMcp) {
  core->activate("skill");
  answer(json(R"({"skills":[{"name":"s1","path":"/s1"}],"mcps":[{"name":"m1","path":"/m.json","kind":"skill","state":"odd"}]})"));
  core->activate("mcp");
  EXPECT_EQ(view.page.title, QStringLiteral("MCP"));
  EXPECT_EQ(view.page.tableAccessibleName, QStringLiteral("MCP 列表"));
  EXPECT_FALSE(view.page.addSkillShown);
  EXPECT_TRUE(view.page.addMcpShown);
  EXPECT_FALSE(view.page.scanEnabled) << "the scan still runs";
  EXPECT_EQ(calls.size(), 2u) << "no second read while busy";
  answer(json(R"({"skills":[{"name":"s2","path":"/s2","source":"Codex"}],"mcps":[{"name":"m2","path":"/x.toml","source":"Codex","state":"available"}]})"));
  EXPECT_EQ(view.page.status, QStringLiteral("已添加 1 个 MCP。 发现 1 项；勾选需要的项目后添加。"));
  ASSERT_EQ(core->registered().size(), 2u);
  EXPECT_EQ(core->registered()[1].value("kind").toString(), QStringLiteral("mcp"));
  EXPECT_EQ(core->registered()[1].value("state").toString(), QStringLiteral("registered"));
}

TEST_F(Library, ScanPagesAccumulateAndOnlyTheLastSkippedSummaryCounts) {
  core->activate("skill");
  answer(json(R"({"skills":[]})"));
  answer(json(R"({"skills":[{"name":"a","path":"/a"}],"skipped":{"unreadable":3},"nextOffset":10})"));
  EXPECT_EQ(pendingArguments(), QStringList({"machine-library", "--action", "scan", "--after", "10"}));
  answer(json(R"({"skills":[{"name":"b","path":"/b"}],"skipped":{"invalid":1},"nextOffset":20})"));
  answer(json(R"({"skills":[{"name":"c","path":"/c"}],"skipped":{"limited":true}})"));
  EXPECT_EQ(core->scanned().size(), 3u);
  EXPECT_EQ(view.page.status,
            QStringLiteral("已添加 0 个 Skill。 发现 3 项；勾选需要的项目后添加。 扫描达到遍历上限，结果可能不完整；可扫描具体文件夹。"));
  // A "nextOffset" that does not grow ends the scan and keeps what was read.
  core->scanCommon();
  answer(json(R"({"skills":[{"name":"a","path":"/a"}],"nextOffset":0})"));
  EXPECT_EQ(view.page.status, QStringLiteral("扫描分页异常，结果可能不完整。 已添加 0 个 Skill。 发现 1 项；勾选需要的项目后添加。"));
  // A failing page ends it with the code's text; a page that passes its limit with the limit's.
  core->scanCommon();
  answer(json(R"({"skills":[{"name":"a","path":"/a"}],"nextOffset":5})"));
  fail("MACHINE_LIBRARY_PATH");
  EXPECT_EQ(view.page.status, QStringLiteral("无法读取所选文件夹，请检查访问权限。 已添加 0 个 Skill。 发现 1 项；勾选需要的项目后添加。"));
  core->scanCommon();
  limits.back()();
  EXPECT_EQ(view.page.status, QStringLiteral("扫描尚未完成，请检查系统文件访问权限。 已添加 0 个 Skill。 发现 0 项；勾选需要的项目后添加。"));
}

TEST_F(Library, AChosenFolderIsScannedAfterTheCommonPlacesAndMerged) {
  open("skill", json(R"({"skills":[]})"), json(R"({"skills":[{"name":"x","path":"/x","source":"Codex"},{"name":"nokey"}],"skipped":{"unreadable":1,"limited":true,"depthLimited":true}})"));
  EXPECT_EQ(core->scanned().size(), 2u) << "without a folder, key-less entries stay";
  core->scanFolderChosen("/chosen");
  answer(json(R"({"skills":[{"name":"x","path":"/x","source":"Codex"},{"name":"nokey"}]})"));
  EXPECT_EQ(pendingArguments(), QStringList({"machine-library", "--action", "scan", "--after", "0", "--file", "/chosen"}));
  answer(json(R"({"skills":[{"name":"x","path":"/x","source":"selected"},{"name":"y","path":"/chosen/y","source":"selected"}],"skipped":{"invalid":2,"limited":"yes","entriesLimited":true}})"));
  ASSERT_EQ(core->scanned().size(), 2u);
  EXPECT_EQ(core->scanned()[0].value("source").toString(), QStringLiteral("Codex"));
  EXPECT_EQ(core->scanned()[1].value("name").toString(), QStringLiteral("y"));
  EXPECT_EQ(view.page.status, QStringLiteral("已添加 0 个 Skill。 发现 2 项；勾选需要的项目后添加。 部分来源不符合格式或链接限制，或不含 MCP。"));
  const QJsonObject merged = mergeSkipped(json(R"({"unreadable":1,"depthLimited":true,"limited":true})"),
                                          json(R"({"unreadable":"2","invalid":2,"entriesLimited":true})"));
  EXPECT_EQ(merged, json(R"({"unreadable":1,"invalid":2,"limited":true,"depthLimited":true,"directoriesLimited":false,"entriesLimited":true})"));
}

TEST(LibraryRules, StatusLineAndCodeTexts) {
  StatusInputs inputs;
  inputs.kind = "skill";
  inputs.registryAvailable = true;
  inputs.registeredOfKind = 2;
  inputs.hasScanned = true;
  inputs.scannedOfKind = 5;
  inputs.message = QStringLiteral("已添加 1 项。");
  inputs.skipped = json(R"({"unreadable":1,"invalid":1,"limited":true,"depthLimited":true,"directoriesLimited":true,"entriesLimited":false})");
  EXPECT_EQ(statusLine(inputs), QStringLiteral("已添加 1 项。 已添加 2 个 Skill。 发现 5 项；勾选需要的项目后添加。 部分来源无法读取。 "
                                               "部分来源不符合格式或链接限制，或不含 MCP。 扫描达到目录深度、目录数量上限，结果可能不完整；可扫描具体文件夹。"));
  inputs = {};
  inputs.kind = "mcp";
  inputs.skipped = json(R"({"limited":false,"depthLimited":true})");
  EXPECT_EQ(statusLine(inputs), QStringLiteral("已添加列表暂不可用。"));
  EXPECT_EQ(messageFor("MACHINE_MCP_NAME_CONFLICT"), QStringLiteral("已有同名条目。请先移除原条目，再添加新来源。"));
  EXPECT_EQ(messageFor("APP_UNAVAILABLE"), QStringLiteral("无法完成操作（APP_UNAVAILABLE）。请检查连接、文件和权限后重试。"));
}

TEST(LibraryRules, PlatformsSourcesAndNamesSort) {
  const struct {
    QString source, platform;
  } platforms[] = {{"Codex", "Codex"}, {"Codex plugin", "Codex"}, {"Claude", "Claude"}, {"Claude Code", "Claude"},
                   {"Claude Desktop", "Claude"}, {"Claude plugin", "Claude"}, {"selected", "所选文件夹"},
                   {"path:/opt/x", "其他来源"}, {"Cursor", "Cursor"}, {"codex", "codex"}};
  for (const auto& p : platforms) EXPECT_EQ(platformOf(p.source), p.platform) << p.source.toStdString();
  QStringList names{"所选文件夹", "其他来源", "Codex", "Zed", "Claude", QString::fromUcs4(U"\U0001F600"), QString(QChar(0xFF21))};
  std::sort(names.begin(), names.end(), scalarLess);
  EXPECT_EQ(names, QStringList({"Claude", "Codex", "Zed", "其他来源", "所选文件夹", QString(QChar(0xFF21)),
                                QString::fromUcs4(U"\U0001F600")}));
  EXPECT_LT(naturalCompare("skill9", "skill10"), 0);
  EXPECT_LT(naturalCompare("Skill2", "skill10"), 0);
  EXPECT_EQ(naturalCompare("a007", "a7"), 0);
}

TEST_F(Library, RowsGroupByPlatformWithSubHeadingsOnlyWhereTheyTellSomething) {
  const QJsonObject scan{{"skills", QJsonArray{
      skill("skill10", "/c/10", "Codex"), skill("skill9", "/c/9", "Codex"),
      skill("cp", "/cp", "Codex plugin"), skill("reg", "/r", "Claude Code", "added"),
      skill("dup", "/d", "Claude", "available"), skill("sel", "/chosen/sel", "selected"),
      QJsonObject{{"name", "loose"}, {"path", "/opt/loose"}}}}};
  open("skill", json(R"({"skills":[{"name":"reg","path":"/r","source":"whatever"},{"name":"dup","path":"/d"}]})"), scan);
  auto headings = [&] {
    QStringList out;
    for (const QJsonObject& row : core->entries()) out << (row.contains("heading") ? row.value("heading").toString() : "· " + row.value("name").toString());
    return out;
  };
  EXPECT_EQ(headings(), QStringList({"Claude", "Codex", "其他来源", "所选文件夹"}));
  EXPECT_EQ(core->entries()[0].value("count").toInt(), 3) << "registered reg (added scan hidden), registered and available dup";
  core->toggleGroup(rowNamed("Codex"));
  EXPECT_EQ(headings(), QStringList({"Claude", "Codex", "Codex", "Codex plugin", "其他来源", "所选文件夹"}));
  core->toggleGroup(rowNamed("Codex") + 1);
  EXPECT_EQ(headings(), QStringList({"Claude", "Codex", "Codex", "· skill9", "· skill10", "Codex plugin", "其他来源", "所选文件夹"}));
  EXPECT_EQ(core->entries()[3].value("level").toInt(), 2);
  core->toggleGroup(rowNamed("Claude"));
  EXPECT_EQ(headings().mid(0, 4), QStringList({"Claude", "Claude", "Claude Code", "Codex"}));
  core->toggleGroup(rowNamed("Claude Code"));
  EXPECT_EQ(headings().mid(0, 5), QStringList({"Claude", "Claude", "Claude Code", "· reg", "Codex"}));
  EXPECT_EQ(core->entries()[3].value("source").toString(), QStringLiteral("Claude Code")) << "the scan names its source";
  core->toggleGroup(rowNamed("Claude") + 1);
  QStringList claude = headings().mid(0, 5);
  EXPECT_EQ(claude, QStringList({"Claude", "Claude", "· dup", "· dup", "Claude Code"}));
  core->toggleGroup(rowNamed("所选文件夹"));
  core->toggleGroup(rowNamed("其他来源"));
  EXPECT_TRUE(headings().contains("/opt/loose"));
  EXPECT_TRUE(headings().contains("所选文件夹")) << "without a chosen folder the sub-heading names the place";
}

TEST_F(Library, HeadingBoxesCheckboxesAndButtonsFollowTheCandidates) {
  const QJsonObject scan{{"skills", QJsonArray{skill("a", "/a", "Codex"), skill("b", "/b", "Codex"),
                                               skill("c", "/c", "Codex", "conflict")}},
                         {"mcps", QJsonArray{QJsonObject{{"name", "m"}, {"path", "/m.json"}, {"source", "Codex"}, {"state", "available"}}}}};
  open("skill", json(R"({"skills":[{"name":"r","path":"/r","source":"Codex","available":false,"error":{"code":"MACHINE_SKILL_INVALID"}}]})"), scan);
  const int heading = rowNamed("Codex");
  EXPECT_EQ(core->headingCell(heading).check, Qt::Unchecked);
  EXPECT_EQ(core->headingCell(heading).title, QStringLiteral("▸  Codex  (4)"));
  core->toggleGroup(heading);
  EXPECT_EQ(core->headingCell(heading).accessibleLabel, QStringLiteral("Codex，4 项，已展开"));
  EXPECT_TRUE(core->toggleCandidate(rowNamed("a"), true));
  EXPECT_EQ(core->headingCell(heading).check, Qt::PartiallyChecked);
  EXPECT_EQ(view.page.addSelectedLabel, QStringLiteral("添加已勾选（1）"));
  core->toggleGroupSelection(heading);
  EXPECT_EQ(core->headingCell(heading).check, Qt::Checked);
  EXPECT_EQ(view.page.addSelectedLabel, QStringLiteral("添加已勾选（2）"));
  EXPECT_TRUE(view.page.addSelectedEnabled);
  // A checked candidate of the other kind does not count here.
  core->activate("mcp");
  answer(json(R"({"skills":[]})"));
  answer(scan);
  core->toggleGroup(rowNamed("Codex"));
  core->toggleCandidate(rowNamed("m"), true);
  EXPECT_EQ(view.page.addSelectedLabel, QStringLiteral("添加已勾选（1）"));
  core->activate("skill");
  // Busy: an entry box snaps back, a heading box changes nothing, expanding still works.
  EXPECT_TRUE(core->busy());
  EXPECT_EQ(view.page.addSelectedLabel, QStringLiteral("添加已勾选（2）"));
  EXPECT_FALSE(view.page.addSelectedEnabled);
  EXPECT_TRUE(core->toggleCandidate(rowNamed("a"), false));
  core->toggleGroupSelection(heading);
  EXPECT_EQ(core->checkedItems().size(), 3);
  EXPECT_FALSE(core->headingCell(heading).checkEnabled);
  core->toggleGroup(heading);
  EXPECT_EQ(core->entries().size(), 1u);
  core->toggleGroup(heading);
  answer(json(R"({"skills":[{"name":"r","path":"/r","source":"Codex","available":false,"error":{"code":"MACHINE_SKILL_INVALID"}}]})"));
  answer(scan);
  core->toggleGroupSelection(heading);
  EXPECT_EQ(core->headingCell(heading).check, Qt::Unchecked);
  // Cells: amber for problems, the registered box on, only available boxes enabled; remove only for registered.
  const LibraryEntryCell registered = core->entryCell(rowNamed("r"));
  EXPECT_EQ(registered.detail, QStringLiteral("已添加 · 该目录的 SKILL.md 缺少有效的名称或描述。 · /r"));
  EXPECT_FALSE(registered.good);
  EXPECT_TRUE(registered.checked);
  EXPECT_FALSE(registered.checkEnabled);
  EXPECT_EQ(core->entryCell(rowNamed("c")).detail, QStringLiteral("同名来源已添加 · /c"));
  EXPECT_EQ(core->entryCell(rowNamed("a")).detail, QStringLiteral("可添加 · /a"));
  EXPECT_FALSE(core->canSelectRow(heading));
  core->selectRow(rowNamed("a"));
  EXPECT_FALSE(view.page.removeEnabled);
  core->selectRow(rowNamed("r"));
  EXPECT_TRUE(view.page.removeEnabled);
}

TEST(LibraryRules, EntryDetails) {
  const struct {
    const char* entry;
    QString text;
    bool good;
  } cases[] = {
      {R"({"state":"registered","available":true,"path":"/p"})", "已添加 · /p", true},
      {R"({"state":"registered","available":"true","path":"/p","code":"ALREADY_RUNNING"})", "已添加 · 配置正在被修改，请稍后重新读取。 · /p", false},
      {R"({"state":"registered","path":"/p"})", "已添加 · 来源不可用，请检查文件和权限。 · /p", false},
      {R"({"state":"weird","enabled":false,"path":"/p"})", "原客户端配置中已停用 · /p", false},
      {R"({"state":"weird","code":"X_Y","path":"/p"})", "无法完成操作（X_Y）。请检查连接、文件和权限后重试。 · /p", false},
      {R"({"path":"/p"})", "连接方式不受支持 · /p", false},
  };
  for (const auto& c : cases) {
    const EntryDetail detail = entryDetail(json(c.entry));
    EXPECT_EQ(detail.text, c.text) << c.entry;
    EXPECT_EQ(detail.good, c.good) << c.entry;
  }
}

TEST_F(Library, ChangesRunTheirCommandsAndRefreshOnSuccess) {
  const QJsonObject list = json(R"({"mcps":[{"name":"reg","path":"/r.json","source":"Codex"}]})");
  const QJsonObject scan = json(R"({"mcps":[]})");
  open("mcp", list, scan);
  core->addSkillChosen("/skills/s one");
  EXPECT_TRUE(core->busy());
  EXPECT_EQ(view.page.status, QStringLiteral("正在保存…"));
  EXPECT_EQ(pendingArguments(), QStringList({"machine-library", "--action", "add-skill", "--file", "/skills/s one"}));
  fail("MACHINE_SKILL_INVALID");
  EXPECT_EQ(view.page.status, QStringLiteral("该目录的 SKILL.md 缺少有效的名称或描述。"));
  EXPECT_FALSE(core->busy());

  core->inspectMcp("/cfg/servers.toml");
  EXPECT_EQ(view.page.status, QStringLiteral("正在读取服务器列表…"));
  answer(json(R"({"servers":[{"name":"off","enabled":false,"supported":true,"transport":"stdio"},
    {"name":"first","enabled":true,"supported":true,"transport":"stdio"},
    {"name":"bad","enabled":true,"supported":"yes","transport":"http"},
    {"name":"--config","enabled":true,"supported":true,"transport":"http"}]})"));
  EXPECT_EQ(view.offered, QStringList({"first · stdio", "--config · http"}));
  EXPECT_FALSE(core->busy());
  view.choose(1);
  EXPECT_EQ(pendingArguments(),
            QStringList({"machine-library", "--action", "add-mcp", "--file", "/cfg/servers.toml", "--name", "--config"}));
  answer({});
  EXPECT_EQ(pendingArguments(), QStringList({"machine-library", "--action", "list"})) << "a success reads again";
  answer(list);
  answer(scan);

  view.offered.clear();
  core->inspectMcp("/cfg/none.json");
  answer(json(R"({"servers":[{"name":"x","enabled":true,"supported":true}]})"));
  EXPECT_TRUE(view.offered.isEmpty());
  EXPECT_EQ(view.page.status, QStringLiteral("配置中没有可添加的 MCP；OAuth、授权规则、宿主专用变量或远程运行环境暂不支持。"));
  core->inspectMcp("/cfg/broken.json");
  answer(json(R"({"servers":{}})"));
  EXPECT_EQ(view.page.status, QStringLiteral("无法完成操作（UPDATE_FAILED）。请检查连接、文件和权限后重试。"));

  core->toggleGroup(rowNamed("Codex"));
  core->selectRow(rowNamed("reg"));
  core->removeSelected();
  EXPECT_EQ(pendingArguments(), QStringList({"machine-library", "--action", "remove-mcp", "--name", "reg"}));
}

TEST_F(Library, ABatchAddsOneAfterAnotherAndSumsUp) {
  QJsonArray skills;
  for (const char* name : {"s1", "s2", "s3", "s4", "s5"}) skills.append(skill(name, (QByteArray("/k/") + name).constData(), "Codex"));
  const QJsonObject scan{{"skills", skills}, {"mcps", QJsonArray{QJsonObject{{"name", "m"}, {"path", "/m.json"}, {"source", "Codex"}, {"state", "available"}}}}};
  open("skill", json(R"({"skills":[]})"), scan);
  core->toggleGroupSelection(rowNamed("Codex"));
  core->addSelected();
  EXPECT_EQ(view.page.status, QStringLiteral("正在添加所选内容…"));
  EXPECT_EQ(pendingArguments(), QStringList({"machine-library", "--action", "add-skill", "--file", "/k/s1"}));
  answer({});
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const Call& c) { return !c.answered; }), 1) << "strictly one at a time";
    fail("MACHINE_SKILL_NAME_CONFLICT");
  }
  EXPECT_EQ(pendingArguments(), QStringList({"machine-library", "--action", "list"}));
  answer(json(R"({"skills":[]})"));
  answer(scan);
  const QString conflict = QStringLiteral("已有同名条目。请先移除原条目，再添加新来源。");
  EXPECT_EQ(view.page.status, "已添加 1 项，4 项未能添加。 s2：" + conflict + "；s3：" + conflict + "；s4：" + conflict +
                                  " 已添加 0 个 Skill。 发现 5 项；勾选需要的项目后添加。");
  EXPECT_FALSE(core->checkedItems().contains(*selectionKey(QJsonObject{{"kind", "skill"}, {"name", "s1"}, {"path", "/k/s1"}})));
  EXPECT_EQ(core->checkedItems().size(), 4);

  // An MCP candidate carries its name; a success-only batch ends with "。".
  core->activate("mcp");
  answer(json(R"({"skills":[]})"));
  answer(scan);
  core->toggleGroupSelection(rowNamed("Codex"));
  core->addSelected();
  EXPECT_EQ(pendingArguments(), QStringList({"machine-library", "--action", "add-mcp", "--file", "/m.json", "--name", "m"}));
  answer({});
  answer(json(R"({"skills":[]})"));
  answer(scan);
  EXPECT_TRUE(view.page.status.startsWith(QStringLiteral("已添加 1 项。 已添加 0 个 MCP。")));
}

TEST_F(Library, NothingHappensAfterThePageIsGone) {
  core->activate("skill");
  auto done = calls.back().done;
  auto limit = limits.back();
  core.reset();
  done(0, json(R"({"skills":[]})"), {});
  limit();
  SUCCEED();
}

}  // namespace
