// The plans page and the Skills and MCP page in the real main window, from a scripted backend: the plans list
// with a chosen snapshot, a project's task record with its three actions, an empty source, the plans embedded
// in the history page; the Skills page collapsed and expanded (sub-headings, a mixed heading box, conflict and
// disabled rows in amber), with 2,000 Codex entries open and scrolled, with the keyboard's focus on a box, the
// MCP server picker and the summary of a batch.
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>

#include "ShotView.h"
#include "library/HistoryOutline.h"
#include "library/LibraryList.h"
#include "library/LocalHistoryController.h"
#include "library/LocalPlansController.h"
#include "library/MachineLibraryController.h"
#include "library/PlansTable.h"
#include "shell/HalvixLauncher.h"

namespace {

QJsonObject json(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

const QTimeZone shanghai("Asia/Shanghai");
// 2026-03-10 15:00 in Shanghai.
constexpr qint64 afternoon = 1773126000000;

QString option(const QStringList& arguments, const char* name) {
  const qsizetype at = arguments.indexOf(QString::fromLatin1(name));
  return at < 0 ? QString() : arguments.value(at + 1);
}

QJsonObject snapshotPage() {
  QJsonArray plans;
  const char* goals[] = {"整理发布说明并更新变更日志", "修复登录页的表单校验", "为设置页补充暗色截图", "迁移旧的计划快照格式",
                         "排查 MCP 服务器连接超时"};
  for (int i = 0; i < 5; ++i) {
    plans.append(QJsonObject{{"record", QStringLiteral("plan-%1").arg(i)},
                             {"goal", goals[i]},
                             {"createdAt", double(afternoon - qint64(i) * 5400000)},
                             {"account", "lin.wei"},
                             {"snapshotCount", i % 2 ? 1 : 3 + i},
                             {"handoffId", QStringLiteral("handoff-%1").arg(7310 + i)},
                             {"sessionId", "sess-7f3a"}});
  }
  plans.append(QJsonObject{{"record", "plan-x"}});
  return QJsonObject{{"available", true}, {"plans", plans}, {"nextOffset", 6}, {"hasMore", true}};
}

QJsonObject plansReply(const QStringList& arguments) {
  const QString action = option(arguments, "--action");
  if (arguments.value(0) == QLatin1String("app-project-history")) {
    if (action == QLatin1String("list")) {
      return json(R"({"available":true,"plans":[
        {"record":"task-login","goal":"修复登录页的表单校验","status":"进行中","latestUnfinished":true,"createdAt":1773126000000},
        {"record":"task-docs","goal":"整理部署文档","status":"完成","createdAt":1773039600000},
        {"record":"lesson-1","goal":"教训：构建缓存需按分支隔离","status":"教训","createdAt":1772953200000},
        {"record":"tool-1","goal":"工具问题：截图偶尔为空白","status":"工具问题","createdAt":1772866800000}]})");
    }
    return json(R"({"text":"任务：修复登录页的表单校验\n状态：进行中\n\n步骤\n1. 复现空邮箱提交 ✓\n2. 在提交前校验邮箱格式 ✓\n3. 补充错误提示的本地化文案\n4. 增加端到端测试\n\n阻塞：无\n下一步：补充文案后运行整套测试。",
      "taskDirectory":"/Users/lin/code/halvix-web/.halvix/tasks/task-login",
      "outputPath":"/Users/lin/code/halvix-web/.halvix/showcase/task-login",
      "taskStatus":"进行中","taskSessionId":"run-20260310-7f3a"})");
  }
  if (action == QLatin1String("plans")) return snapshotPage();
  if (action == QLatin1String("plan-detail")) {
    return json(R"({"text":"目标：整理发布说明并更新变更日志\n\n步骤\n1. 汇总本周合并的变更 ✓\n2. 按模块分组并标注破坏性变更\n3. 更新 CHANGELOG.md\n\n进度：1 / 3","hasMore":true,"nextOffset":120})");
  }
  return {};
}

enum class PlansLook { list, task, empty };


Shot plansShot(PlansLook look) {
  LauncherEnvironment environment = shotEnvironment(QStringLiteral("plans.ini"));
  environment.areas.plans = [look](RunClosure, bool embedded) {
    return std::make_unique<LocalPlansController>(
        [look](const QStringList& arguments, CliCompletion completion) {
          if (look == PlansLook::empty) {
            completion(0, json(R"({"available":false,"reason":"HISTORY_DATABASE_NOT_FOUND"})"), {});
            return;
          }
          completion(0, plansReply(arguments), {});
        },
        embedded, shanghai);
  };
  auto* launcher = launchedShotLauncher(std::move(environment));
  launcher->openPlans();
  auto* plans = static_cast<LocalPlansController*>(launcher->plansController());
  if (look == PlansLook::task) {
    plans->chooseProjectFolder = [](QWidget*) { return std::optional<QString>("/Users/lin/code/halvix-web"); };
    plans->chooseProject();
  }
  return {launcher->window(), {}, true};
}

QJsonObject historyReply(const QStringList& arguments) {
  const QString action = option(arguments, "--action");
  if (action == QLatin1String("sessions")) {
    return json(R"({"available":true,"sessions":[
      {"scope":"s-login","sessionId":"sess-7f3a","latestAt":1773126000000,"projectPath":"/Users/lin/code/halvix-web","title":"修复登录页的表单校验","clientName":"Claude","count":18}]})");
  }
  if (action == QLatin1String("statistics")) return json(R"({"available":true,"total":18,"tools":[{"tool":"observe","count":7},{"tool":"act","count":6}]})");
  if (action == QLatin1String("plans")) {
    return json(R"({"available":true,"plans":[
      {"record":"plan-a","goal":"修复登录页的表单校验","createdAt":1773126000000,"account":"lin.wei","snapshotCount":4,"handoffId":"handoff-7310","sessionId":"sess-7f3a"},
      {"record":"plan-b","goal":"补充错误提示文案","createdAt":1773122400000,"account":"lin.wei"}]})");
  }
  if (action == QLatin1String("plan-detail")) {
    return json(R"({"text":"目标：修复登录页的表单校验\n1. 复现空邮箱提交 ✓\n2. 在提交前校验邮箱格式 ✓\n3. 补充错误提示的本地化文案",
      "taskDirectory":"/Users/lin/code/halvix-web/.halvix/tasks/task-login","outputPath":"/Users/lin/code/halvix-web/.halvix/showcase/task-login",
      "taskStatus":"进行中","taskSessionId":"run-7f3a"})");
  }
  return json(R"({"available":true,"records":[]})");
}

Shot embeddedPlansShot() {
  HalvixLauncher* launcher = historyShotLauncher(shotEnvironment(QStringLiteral("history-plans.ini")), historyReply);
  auto* history = static_cast<LocalHistoryController*>(launcher->historyController());
  history->outline()->click(history->rules().treeByScope().value(QStringLiteral("s-login")));
  launcher->window()->resize(launcher->window()->width(), 900);
  Shot shot{launcher->window(), {}, true};
  // Scrolled so that the embedded plans fill the page.
  shot.afterShow = [history] {
    if (auto* scroll = history->view()->findChild<QScrollArea*>()) {
      const QWidget* plans = history->sessionPlans().view();
      scroll->verticalScrollBar()->setValue(plans->mapTo(scroll->widget(), QPoint(0, 0)).y() - 60);
    }
  };
  return shot;
}

QJsonObject entry(const char* name, const char* path, const char* source, const char* state = "available") {
  return QJsonObject{{"name", name}, {"path", path}, {"source", source}, {"state", state}};
}

QJsonObject libraryScan() {
  QJsonArray skills{entry("skill10", "/Users/lin/.codex/skills/skill10", "Codex"),
                    entry("skill9", "/Users/lin/.codex/skills/skill9", "Codex"),
                    entry("release-notes", "/Users/lin/.codex/plugins/notes/skills/release-notes", "Codex plugin"),
                    entry("pdf-reader", "/Users/lin/.claude/skills/pdf-reader", "Claude Code"),
                    entry("pdf-reader", "/Users/lin/.claude/skills/pdf-reader", "Claude Code", "added"),
                    entry("web-search", "/Users/lin/Library/Application Support/Claude/skills/web-search", "Claude Desktop", "conflict"),
                    entry("sketch", "/Users/lin/Library/Application Support/Claude/skills/sketch", "Claude Desktop"),
                    entry("design-tokens", "/Users/lin/work/design/skills/design-tokens", "selected")};
  QJsonObject disabled = entry("legacy-lint", "/Users/lin/.claude/skills/legacy-lint", "Claude Code", "unsupported");
  disabled.insert("enabled", false);
  skills.append(disabled);
  QJsonArray mcps{entry("filesystem", "/Users/lin/.codex/config.toml", "Codex"),
                  entry("github", "/Users/lin/.claude.json", "Claude Code"),
                  entry("browser", "/Users/lin/.claude.json", "Claude Code", "conflict")};
  return QJsonObject{{"skills", skills}, {"mcps", mcps}, {"skipped", json(R"({"unreadable":1,"limited":true,"depthLimited":true})")}};
}

QJsonObject libraryList() {
  return json(R"({"skills":[{"name":"pdf-reader","path":"/Users/lin/.claude/skills/pdf-reader","source":"Claude","available":true},
    {"name":"old-notes","path":"/Users/lin/Archive/old-notes","source":"path:/Users/lin/Archive","available":false,"code":"MACHINE_SKILL_INVALID"}],
    "mcps":[{"name":"linear","path":"/Users/lin/.codex/config.toml","source":"Codex","available":true}]})");
}

// A click as the pointer makes it: press and release at one point.
void clickAt(QWidget* view, const QPoint& point) {
  const QPointF global = view->mapToGlobal(QPointF(point));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(point), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(point), global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &release);
}

// The scan with `extra` more Codex skills (names and paths as a large library has them).
QJsonObject libraryScan(int extra) {
  QJsonObject scan = libraryScan();
  QJsonArray skills = scan.value("skills").toArray();
  for (int i = 0; i < extra; ++i) {
    const QString name = QStringLiteral("skill-%1").arg(i, 4, 10, QLatin1Char('0'));
    QJsonObject skill = entry("", "", "Codex", i % 7 == 3 ? "conflict" : "available");
    skill.insert("name", name);
    skill.insert("path", QStringLiteral("/Users/lin/.codex/skills/team-%1/%2").arg(i % 13).arg(name));
    skills.append(skill);
  }
  scan.insert("skills", skills);
  return scan;
}

enum class LibraryLook { collapsed, expanded, thousands, keyboard, picker, batch, mcp };

Shot libraryShot(LibraryLook look) {
  LauncherEnvironment environment = shotEnvironment(QStringLiteral("library.ini"));
  environment.areas.machineLibrary = [look](RunClosure) {
    auto controller = std::make_unique<MachineLibraryController>(
        [look](const QStringList& arguments, CliCompletion completion) {
          const QString action = option(arguments, "--action");
          if (action == QLatin1String("list")) {
            completion(0, libraryList(), {});
          } else if (action == QLatin1String("scan")) {
            completion(0, libraryScan(look == LibraryLook::thousands ? 2000 : 0), {});
          } else if (action == QLatin1String("inspect-mcp")) {
            completion(0, json(R"({"servers":[{"name":"filesystem","enabled":true,"supported":true,"transport":"stdio"},
              {"name":"github","enabled":true,"supported":true,"transport":"http"},{"name":"oauth-only","enabled":true,"supported":false,"transport":"http"}]})"), {});
          } else if (look == LibraryLook::batch && option(arguments, "--file").contains(QStringLiteral("skill"))) {
            completion(1, std::nullopt, QStringLiteral("MACHINE_SKILL_NAME_CONFLICT"));
          } else {
            completion(0, QJsonObject{}, {});
          }
        },
        [](int, std::function<void()>) {});
    return controller;
  };
  auto* launcher = launchedShotLauncher(std::move(environment));
  if (look == LibraryLook::mcp || look == LibraryLook::picker) {
    launcher->openMcp();
  } else {
    launcher->openSkills();
  }
  auto* library = static_cast<MachineLibraryController*>(launcher->machineLibraryController());
  MachineLibraryCore& rules = library->rules();
  const auto row = [&rules](const QString& heading) {
    for (int i = 0; i < int(rules.entries().size()); ++i) {
      if (rules.entries()[size_t(i)].value("heading").toString() == heading) return i;
    }
    return -1;
  };
  if (look == LibraryLook::expanded || look == LibraryLook::batch || look == LibraryLook::keyboard) {
    rules.toggleGroup(row(QStringLiteral("Claude")));
    rules.toggleGroup(row(QStringLiteral("Claude Code")));
    rules.toggleGroup(row(QStringLiteral("Claude Desktop")));
    rules.toggleGroup(row(QStringLiteral("Codex")));
    rules.toggleGroup(row(QStringLiteral("Codex")) + 1);
    // Two boxes clicked as a user would; the heading boxes show it at once.
    for (int i = 0; i < int(rules.entries().size()); ++i) {
      const QString name = rules.entries()[size_t(i)].value("name").toString();
      if (name == QLatin1String("skill9") || name == QLatin1String("sketch")) clickAt(library->list(), library->list()->checkBoxRect(i).center());
    }
    rules.toggleGroup(row(QStringLiteral("Codex plugin")));
  }
  if (look == LibraryLook::thousands) {
    rules.toggleGroup(row(QStringLiteral("Codex")));
    rules.toggleGroup(row(QStringLiteral("Codex")) + 1);
  }
  if (look == LibraryLook::batch) {
    rules.toggleGroupSelection(row(QStringLiteral("所选文件夹")));
    rules.addSelected();
  }
  if (look == LibraryLook::mcp || look == LibraryLook::picker) {
    rules.toggleGroup(row(QStringLiteral("Claude")));
    rules.toggleGroup(row(QStringLiteral("Codex")));
  }
  Shot shot{launcher->window(), {}, true};
  if (look == LibraryLook::thousands) {
    // Scrolled into the middle of the 2,000 entries; two checked and one chosen there by clicks.
    shot.afterShow = [library] {
      LibraryList* list = library->list();
      const int first = list->rowAt(48 * 1000);
      if (auto* scroll = qobject_cast<QScrollArea*>(list->parentWidget()->parentWidget())) {
        scroll->verticalScrollBar()->setValue(list->rowRect(first).top());
      }
      clickAt(list, list->checkBoxRect(first + 1).center());
      clickAt(list, list->checkBoxRect(first + 2).center());
      clickAt(list, list->rowRect(first + 4).center());
    };
  }
  if (look == LibraryLook::keyboard) {
    // Tab into the list and on to the fourth control: the focus ring on a sub-heading's title.
    shot.afterShow = [library, window = launcher->window()] {
      QApplication::setActiveWindow(window);
      library->list()->setFocus(Qt::TabFocusReason);
      pressKey(library->list(), Qt::Key_Tab, 3);
    };
  }
  if (look == LibraryLook::picker) {
    shot.afterShow = [library] {
      library->chooseMcpFile = [](QWidget*) { return std::optional<QString>("/Users/lin/.claude.json"); };
      library->addMcp();
      if (library->serverPicker()) library->serverPicker()->setCurrentIndex(1);
    };
  }
  return shot;
}

}  // namespace

QList<ShotView> libraryViews() {
  return {
      {QStringLiteral("plans-list"), QStringLiteral("plans page: snapshots of this Mac, the first one chosen with its text"),
       [] { return plansShot(PlansLook::list); }},
      {QStringLiteral("plans-task"), QStringLiteral("plans page: a project's records, a task in progress with its three actions"),
       [] { return plansShot(PlansLook::task); }},
      {QStringLiteral("plans-empty"), QStringLiteral("plans page: no record store found"),
       [] { return plansShot(PlansLook::empty); }},
      {QStringLiteral("plans-embedded"), QStringLiteral("history page with a chosen session: its plans embedded, a task record's actions"),
       [] { return embeddedPlansShot(); }},
      {QStringLiteral("library-skills"), QStringLiteral("Skills page, every heading collapsed"),
       [] { return libraryShot(LibraryLook::collapsed); }},
      {QStringLiteral("library-skills-expanded"),
       QStringLiteral("Skills page: sub-headings, a mixed heading box, conflict and disabled rows in amber, two checked"),
       [] { return libraryShot(LibraryLook::expanded); }},
      {QStringLiteral("library-skills-2000"),
       QStringLiteral("Skills page with 2,000 Codex entries open, scrolled to the middle: two checked, one chosen"),
       [] { return libraryShot(LibraryLook::thousands); }},
      {QStringLiteral("library-skills-keyboard"), QStringLiteral("Skills page expanded, the keyboard's focus ring on a heading's title"),
       [] { return libraryShot(LibraryLook::keyboard); }},
      {QStringLiteral("library-skills-batch"), QStringLiteral("Skills page after a batch with failures: the summary leads the status line"),
       [] { return libraryShot(LibraryLook::batch); }},
      {QStringLiteral("library-mcp"), QStringLiteral("MCP page, two platforms open"), [] { return libraryShot(LibraryLook::mcp); }},
      {QStringLiteral("library-mcp-picker"), QStringLiteral("MCP page with the server picker sheet"),
       [] { return libraryShot(LibraryLook::picker); }},
  };
}
