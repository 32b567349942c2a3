// The history page in the real main window, from a scripted backend: no session chosen; a chosen session with
// its statistics, the open timeline in every status colour and a formatted detail; the chosen record's facts with
// a part of its path and machine line selected; the sidebar outline with every kind of node, a hovered row and
// the selection.
#include <QApplication>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>

#include "ShotView.h"
#include "library/HistoryOutline.h"
#include "library/HistoryRecordsTable.h"
#include "kit/SelectableLabel.h"
#include "library/LocalHistoryController.h"
#include "shell/HalvixLauncher.h"
#include "shell/PlaceholderAreas.h"

namespace {

QJsonObject json(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// 2026-03-10 15:00 in Shanghai.
constexpr qint64 afternoon = 1773126000000;

QJsonObject scriptedReply(const QStringList& arguments) {
  const QString action = arguments.value(arguments.indexOf(QStringLiteral("--action")) + 1);
  if (action == QLatin1String("sessions")) {
    return json(R"({"available":true,"hasMore":true,"nextOffset":50,"unassignedCount":3,"sessions":[
      {"scope":"s-login","sessionId":"sess-7f3a","latestAt":1773126000000,"projectPath":"/Users/lin/code/halvix-web","title":"修复登录页的表单校验","clientName":"Claude","count":18},
      {"scope":"s-deploy","sessionId":"sess-91bc","latestAt":1773122400000,"projectPath":"/Users/lin/code/halvix-web","title":"部署预览环境","clientName":"Codex","identityKind":"host","sessionCount":3,"count":42,"account":"lin.wei"},
      {"scope":"s-notes","sessionId":"sess-22d0","latestAt":1773032400000,"projectPath":"/Users/lin/Documents/notes","firstMessage":"整理会议纪要并生成待办清单","clientName":"Claude","count":6},
      {"scope":"s-misc","sessionId":"sess-0c41","account":"acct-5521","count":2}]})");
  }
  if (action == QLatin1String("statistics")) {
    return json(R"({"available":true,"total":18,"tools":[{"tool":"observe","count":7},{"tool":"act","count":6},
      {"tool":"type_text","count":3},{"tool":"capture_display","count":2}]})");
  }
  if (action == QLatin1String("list") && arguments.contains(QStringLiteral("--scope")) &&
      arguments.value(arguments.indexOf(QStringLiteral("--scope")) + 1) == QLatin1String("s-login")) {
    QJsonArray records;
    const char* rows[][4] = {
        {"act", "terminal", "false", ""},        {"type_text", "running", "false", ""},
        {"act", "running", "true", ""},          {"observe", "", "true", ""},
        {"capture_display", "unknown", "false", ""}, {"act", "not_started", "true", ""},
        {"observe", "", "false", "unreadable"},  {"scroll", "not_started", "false", ""},
    };
    qint64 started = afternoon - 60000;
    int index = 0;
    for (const auto& row : rows) {
      QJsonObject record{{"record", QStringLiteral("rec-%1").arg(index++)},
                         {"tool", row[0]},
                         {"folderName", "halvix-web"},
                         {"folderPath", "/Users/lin/code/halvix-web"},
                         {"startedAt", double(started)},
                         {"machineName", "Lin 的 MacBook Pro"},
                         {"machineId", "mac-01"},
                         {"account", "lin.wei"},
                         {"sessionId", "sess-7f3a"},
                         {"requestId", QStringLiteral("req-%1").arg(index)}};
      if (*row[1]) record.insert("executionPhase", row[1]);
      if (QLatin1String(row[2]) == QLatin1String("true")) record.insert("isError", true);
      if (*row[3]) record.insert("unreadable", 1);
      if (index == 3) record.insert("source", "copy");
      records.append(record);
      started -= 95000;
    }
    return QJsonObject{{"available", true}, {"records", records}, {"nextOffset", 8}, {"hasMore", true}};
  }
  if (action == QLatin1String("list")) return json(R"({"available":true,"records":[]})");
  if (action == QLatin1String("detail")) {
    const QJsonObject receipt{
        {"tool", "act"},
        {"output",
         QJsonObject{{"structuredContent",
                      QJsonObject{{"change", QJsonObject{{"textAvailable", true},
                                                         {"removedText", "if (!email) return;"},
                                                         {"addedText", "if (!email.trim()) {\n  showError('请输入邮箱');\n  return;\n}"}}}}}}}};
    return QJsonObject{{"text", QString::fromUtf8(QJsonDocument(receipt).toJson(QJsonDocument::Indented))}};
  }
  return {};
}

enum class HistoryLook { noSession, session, selection, tree, keyboard };

// Selects `part` of the visible selectable label whose text contains it.
void selectShown(QWidget* page, const QString& part) {
  for (SelectableLabel* label : page->findChildren<SelectableLabel*>()) {
    const qsizetype at = label->text().indexOf(part);
    if (label->isVisible() && at >= 0) label->setSelection(int(at), int(part.size()));
  }
}

Shot historyShot(HistoryLook look) {
  HalvixLauncher* launcher = historyShotLauncher(shotEnvironment(QStringLiteral("history.ini")), scriptedReply);
  auto* history = static_cast<LocalHistoryController*>(launcher->historyController());
  if (look != HistoryLook::noSession) {
    history->outline()->click(history->rules().treeByScope().value(QStringLiteral("s-login")));
  }
  if (look == HistoryLook::session || look == HistoryLook::selection) {
    history->rules().toggleRecords();
    history->table()->selectRow(2);
  }
  Shot shot{launcher->window(), {}, true};
  if (look == HistoryLook::tree) {
    shot.afterShow = [history] {
      history->outline()->setHovered(history->rules().treeByScope().value(QStringLiteral("s-notes")));
    };
  }
  if (look == HistoryLook::keyboard) {
    // Two presses of Down after the click: the next sessions chosen, the ring on the row the keys are on.
    shot.afterShow = [history, window = launcher->window()] {
      QApplication::setActiveWindow(window);
      history->outline()->setFocus(Qt::MouseFocusReason);
      pressKey(history->outline(), Qt::Key_Down, 2);
    };
  }
  if (look == HistoryLook::session) {
    launcher->window()->resize(launcher->window()->width(), 1180);
    // Scrolled to the end: the timeline and the formatted detail.
    shot.afterShow = [history] {
      if (auto* scroll = history->view()->findChild<QScrollArea*>()) {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
      }
    };
  }
  if (look == HistoryLook::selection) {
    launcher->window()->resize(launcher->window()->width(), 900);
    // The record's facts above its detail, the session's id in the overview: each partly selected.
    shot.afterShow = [history] {
      if (auto* scroll = history->view()->findChild<QScrollArea*>()) {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
      }
      selectShown(history->view(), QStringLiteral("code/halvix-web"));
      selectShown(history->view(), QStringLiteral("Lin 的 MacBook Pro · mac-01"));
    };
  }
  return shot;
}

}  // namespace

HalvixLauncher* historyShotLauncher(LauncherEnvironment environment,
                                    std::function<QJsonObject(const QStringList&)> reply) {
  environment.areas.history = [reply](RunClosure, std::function<void()> onTreeSelection,
                                      std::function<void()> onProjectSelection) {
    HistoryClock clock;
    clock.now = [] { return QDateTime::fromMSecsSinceEpoch(afternoon + 3600000, QTimeZone("Asia/Shanghai")); };
    clock.zone = QTimeZone("Asia/Shanghai");
    return std::make_unique<LocalHistoryController>(
        [reply](const QStringList& arguments, CliCompletion completion) { completion(0, reply(arguments), {}); },
        std::move(onTreeSelection), std::move(onProjectSelection), clock);
  };
  auto* launcher = launchedShotLauncher(std::move(environment));
  launcher->openHistory();
  return launcher;
}

QList<ShotView> historyViews() {
  return {
      {QStringLiteral("history-empty"), QStringLiteral("history page, sessions loaded, none chosen"),
       [] { return historyShot(HistoryLook::noSession); }},
      {QStringLiteral("history-session"),
       QStringLiteral("history page, a chosen session: statistics, open timeline in every status colour, formatted detail"),
       [] { return historyShot(HistoryLook::session); }},
      {QStringLiteral("history-detail-selection"),
       QStringLiteral("history page, a chosen record: its folder path and machine line partly selected for copying"),
       [] { return historyShot(HistoryLook::selection); }},
      {QStringLiteral("history-tree"),
       QStringLiteral("sidebar outline: groups, sessions, unassigned and more rows, a hovered row and the selection"),
       [] { return historyShot(HistoryLook::tree); }},
      {QStringLiteral("history-tree-keyboard"),
       QStringLiteral("sidebar outline worked with the keys: a click, then Down twice; the ring on the chosen row"),
       [] { return historyShot(HistoryLook::keyboard); }},
  };
}
