#include "LauncherTour.h"

#include "DemoLogs.h"
#include "DemoProcesses.h"
#include "LauncherPlaces.h"
#include "PagePicture.h"
#include "Polling.h"
#include "TourActions.h"
#include "VirtualDisplay.h"
#include "XScreen.h"

#include <QDir>
#include <QJsonArray>
#include <QProcess>

#include <functional>
#include <iostream>

namespace {

// Points in the main window's own coordinates (LauncherPlaces.h has those the demo's tests click too).
const QRect kFeedArea(222, 490, 920 - 222, 220);
// The sidebar's history tree, below its "最近会话" caption.
const QRect kTreeArea(8, 222, 204, 400);

// Where a user clicks: the first two sessions of the sidebar's history tree.
const QPoint kFirstSession(97, 262), kSecondSession(97, 298);
// The Skills and MCP pages: group headings (32 high, from 175; a sub-heading's triangle sits 17 further right),
// rows once the headings below are open, and the buttons under the list.
QPoint heading(int row, bool sub = false) { return QPoint(sub ? 296 : 279, 175 + 32 * row); }
const QPoint kReleaseNotesBox(297, 615), kFigmaRow(500, 295);
const QPoint kRemove(766, 719), kAddChecked(851, 719);
// The history page: "项目记录" and "查看操作记录"; the plans page: "打开任务目录".
const QPoint kProjectRecords(783, 79), kShowRecords(822, 218), kOpenTaskFolder(413, 476);
// The settings page: the switch of 命令执行 and the primary button of the sheet it asks with; the update
// question's "稍后" in its own window.
const QPoint kCommandsSwitch(829, 425), kSheetPrimary(617, 187), kLater(315, 145);

const QStringList kScan{"machine-library", "--action", "scan"};
const QStringList kLibraryList{"machine-library", "--action", "list"};
const QStringList kStatistics{"app-history", "--action", "statistics"};
const QStringList kPlanDetail{"app-history", "--action", "plan-detail"};
const QStringList kRecords{"app-history", "--action", "list", "--limit"};
const QStringList kStatus{"app-control", "--action", "status"};

// Teal of the done and granted states, and the failure red, in the dark and the light appearance.
const QRgb kTeal[] = {qRgb(0x2D, 0xD4, 0xBF), qRgb(0x00, 0x79, 0x6D)};
const QRgb kRed[] = {qRgb(0xF0, 0x5D, 0x5E), qRgb(0xB3, 0x26, 0x1E)};

int pixelsNearAny(const QImage& picture, const QRect& area, const QRgb (&colours)[2]) {
  return PagePicture::pixelsNear(picture, area, colours[0]) + PagePicture::pixelsNear(picture, area, colours[1]);
}

QString homeShowsCalls(const QImage& picture) {
  const int teal = pixelsNearAny(picture, kFeedArea, kTeal);
  const int red = pixelsNearAny(picture, kFeedArea, kRed);
  if (teal < 40 || red < 20) return QStringLiteral("no finished and failed calls in the live feed");
  return {};
}

QString treeShowsSessions(const QImage& picture) {
  if (PagePicture::ink(picture, kTreeArea) < 0.05) return QStringLiteral("no sessions in the sidebar's history tree");
  return {};
}

QString settingsShowsGrants(const QImage& picture) {
  if (pixelsNearAny(picture, TourActions::pageArea, kTeal) < 400)
    return QStringLiteral("no granted permissions or switched-on capabilities");
  return {};
}

// A page opened differs from the one before in much of its area, a page after a change in a word or more.
constexpr double kNewPage = 0.05, kChangedPage = 0.0002;

// How a picture is judged: the least share of the page that must be drawn on, and that must differ from the
// picture before (0: not judged so), and anything further it must show (empty when fine, else what is missing).
struct Judgement {
  double minimumInk = 0;
  double minimumChange = 0;
  std::function<QString(const QImage&)> alsoShows = {};
};

// The tour's pages one after another, each opened and changed by clicks.
class Tour {
 public:
  Tour(TourActions& hands, const DemoSetting& setting, QStringList& found)
      : hands(hands), setting(setting), found(found) {
    // The pictures' lines line up on their longest name.
    column = shownPath(QDir(setting.paths().out).filePath(QStringLiteral("settings-switched.png"))).size();
  }

  void run() {
    keep(
        QStringLiteral("home.png"),
        QStringLiteral(
            "这台 Mac: the relay connected, its AI clients and machines in the diagram, calls flowing in the live feed"),
        // The home page never stands still (packets, durations): it is taken as soon as it shows the calls.
        hands.picture(), {.alsoShows = homeShowsCalls});
    skills();
    mcp();
    history();
    settings();
  }

 private:
  // A page of the machine library, opened with its headings, then one of its entries changed.
  struct LibraryPage {
    const char* name;
    QPoint item;
    std::vector<QPoint> headings;  // opened from the bottom up, so a click never moves the headings above it
    const char* file;
    const char* shows;
    double minimumInk;
    QPoint entry;  // the entry's check box or row
    QPoint button;
    QStringList change;
    const char* member;  // where the backend's list of added entries holds the entry
    const char* entryName;
    bool listed;  // whether it is listed as added afterwards
    const char* changedFile;
    const char* changedShows;
  };

  void library(const LibraryPage& page) {
    const int refused = refusals();
    if (!step(hands.clickForAnswers(page.item, {kScan}), "a page of the machine library read nothing", page.name))
      return;
    const bool read = refusals() == refused;
    for (const QPoint& at : page.headings)
      if (read) step(hands.clickToChange(at), "a heading of the page did not open", page.name);
    keep(QString::fromLatin1(page.file), QString::fromUtf8(page.shows), hands.stillPicture(),
         {.minimumInk = page.minimumInk, .minimumChange = kNewPage});
    if (!read) return;
    step(hands.clickToChange(page.entry), "the entry could not be chosen", page.entryName);
    if (!step(hands.clickForAnswers(page.button, {page.change, kScan}), "the change was not answered", page.entryName))
      return;
    expectLibrary(page.member, QString::fromLatin1(page.entryName), page.listed);
    keep(QString::fromLatin1(page.changedFile), QString::fromUtf8(page.changedShows), hands.stillPicture(),
         {.minimumInk = page.minimumInk, .minimumChange = kChangedPage});
  }

  void skills() {
    library({"Skills",
             LauncherPlaces::skillsItem,
             {heading(1), heading(3, true), heading(2, true), heading(0), heading(2, true), heading(1, true)},
             "skills.png",
             "Skills: added and found skills by source (Claude and Codex opened), one in conflict, one disabled",
             0.055,
             kReleaseNotesBox,
             kAddChecked,
             {"machine-library", "--action", "add-skill"},
             "skills",
             "release-notes",
             true,
             "skills-added.png",
             "Skills after 添加已勾选: release-notes checked, added and listed as added"});
  }

  void mcp() {
    library({"MCP",
             LauncherPlaces::mcpItem,
             {heading(1), heading(0), heading(3, true), heading(2, true), heading(1, true)},
             "mcp.png",
             "MCP: added and found server entries by client configuration, one in conflict",
             0.045,
             kFigmaRow,
             kRemove,
             {"machine-library", "--action", "remove-mcp"},
             "mcps",
             "figma",
             false,
             "mcp-removed.png",
             "MCP after 移除: figma chosen, gone from the added entries and found again as one to add"});
  }

  void history() {
    if (!step(hands.clickToChange(LauncherPlaces::historyItem), "the history page did not open")) return;
    if (!step(hands.clickForAnswers(kFirstSession, {kStatistics}), "the first session read no statistics")) return;
    keep(
        QStringLiteral("history.png"),
        QStringLiteral(
            "会话历史: the sessions by folder in the sidebar, the first one chosen: its tool statistics and task plans"),
        hands.stillPicture(), {.minimumInk = 0.06, .minimumChange = kNewPage, .alsoShows = treeShowsSessions});
    if (step(hands.clickForAnswers(kProjectRecords, {kPlanDetail}), "项目记录 showed no plan")) {
      keep(
          QStringLiteral("plans.png"),
          QStringLiteral(
              "任务计划: the plan snapshots of this Mac, the newest chosen with its steps (打开任务目录 reveals its folder)"),
          hands.stillPicture(), {.minimumInk = 0.09, .minimumChange = kNewPage});
      if (step(hands.clickForReveal(kOpenTaskFolder), "打开任务目录 revealed no folder")) {
        const QString folder = revealedFolders(setting.desktopLog()).constLast();
        if (!QFileInfo(folder).isDir())
          found << QStringLiteral("打开任务目录 revealed %1, which is no folder").arg(folder);
      }
    }
    // Another session, back on the history page, with its records.
    if (!step(hands.clickToChange(LauncherPlaces::historyItem), "the history page did not come back")) return;
    if (!step(hands.clickForAnswers(kSecondSession, {kStatistics}), "the second session read no statistics")) return;
    if (!step(hands.clickForAnswers(kShowRecords, {kRecords}), "查看操作记录 read no records")) return;
    step(hands.scrollPage(5), "the history page did not scroll to the records");
    keep(QStringLiteral("history-session.png"),
         QStringLiteral("会话历史: the second session chosen, its records opened: as many as its overview counts"),
         hands.stillPicture(), {.minimumInk = 0.06, .minimumChange = kNewPage, .alsoShows = treeShowsSessions});
  }

  void settings() {
    // The change waited for is the settings page's own, left of the page's scroller: the history page's scroller, still
    // fading after the wheel turned it, is a change of the page area too, and a slow machine shows it first.
    if (!step(hands.clickToChange(LauncherPlaces::settingsItem, LauncherPlaces::settingsStill),
              "the settings page did not open"))
      return;
    keep(QStringLiteral("settings.png"),
         QStringLiteral(
             "设置: the paired account, permissions with Screen Recording missing, capabilities and browsers"),
         hands.stillPicture(LauncherPlaces::settingsStill),
         {.minimumInk = 0.12, .minimumChange = kNewPage, .alsoShows = settingsShowsGrants});
    if (step(hands.clickToChange(kCommandsSwitch), "the switch of 命令执行 asked nothing") &&
        step(hands.clickForAnswers(kSheetPrimary, {{"app-control", "--action", "disable-commands"}, kStatus},
                                   LauncherPlaces::settingsStill),
             "命令执行 was not switched off")) {
      const std::optional<QJsonObject> status = lastReply(kStatus);
      if (!status || status->value("commandsEnabled") != QJsonValue(false))
        found << QStringLiteral("settings-switched.png: the backend still reports 命令执行 on");
      keep(QStringLiteral("settings-switched.png"),
           QStringLiteral("设置 after 命令执行 is switched off: the switch stays off when the page is read again"),
           hands.stillPicture(LauncherPlaces::settingsStill), {.minimumInk = 0.06, .minimumChange = kChangedPage});
    }
    // Switching 命令执行 off brought its outcome, at the page's end, into view: the page may stand there already.
    // 检查更新 answering its click below shows the end was reached.
    hands.scrollTowardsEnd(LauncherPlaces::settingsScrollToEnd, LauncherPlaces::settingsStill);
    const int refused = refusals();
    if (!step(hands.clickForAnswers(LauncherPlaces::checkForUpdatesButton, {{"update", "check"}},
                                    LauncherPlaces::settingsStill),
              "检查更新 checked nothing") ||
        refusals() != refused)
      return;
    const std::optional<XWindow> question = hands.waitForDialog();
    if (!step(question.has_value(), "检查更新 asked no question")) return;
    keep(QStringLiteral("update-question.png"),
         QStringLiteral(
             "检查更新: a newer version found, downloaded and checked, and the question whether to update now"),
         hands.picture(), {.minimumChange = kChangedPage});
    if (!step(hands.clickToCloseDialog(*question, kLater), "稍后 did not close the update question")) return;
    // 稍后 keeps the downloaded update for a later check, as its status line says: the next check offers it again.
    if (!step(hands.clickForAnswers(LauncherPlaces::checkForUpdatesButton, {{"update", "check"}},
                                    LauncherPlaces::settingsStill),
              "检查更新 after 稍后 checked nothing"))
      return;
    const std::optional<XWindow> again = hands.waitForDialog();
    if (!step(again.has_value(), "检查更新 after 稍后 did not offer the downloaded update again")) return;
    step(hands.clickToCloseDialog(*again, kLater), "稍后 did not close the update question offered again");
  }

  // How many calls the backend has refused so far. A refusal shows as an error on the page, which then has nothing
  // further to click (the refusal itself is reported with the logs).
  int refusals() const {
    int refused = 0;
    for (const BackendCall& call : backendCalls(setting.backendScenario(), setting.backendLog()))
      refused += !call.refusal.isEmpty();
    return refused;
  }

  // Records what did not happen (on which page or entry, when named); passes `done` on.
  bool step(bool done, const char* otherwise, const char* where = nullptr) {
    if (!done)
      found << (where ? QString::fromUtf8(where) + QStringLiteral(": ") : QString()) + QString::fromUtf8(otherwise);
    return done;
  }

  std::optional<QJsonObject> lastReply(const QStringList& prefix) const {
    std::optional<QJsonObject> last;
    for (const BackendCall& call : backendCalls(setting.backendScenario(), setting.backendLog())) {
      if (call.answered && call.arguments.mid(0, prefix.size()) == prefix && call.reply) last = call.reply;
    }
    return last;
  }

  // Whether the backend's latest list of added entries holds `name` under `member` as `listed` says.
  void expectLibrary(const char* member, const QString& name, bool listed) {
    bool holds = false;
    if (const std::optional<QJsonObject> list = lastReply(kLibraryList)) {
      for (const QJsonValue& entry : list->value(QLatin1String(member)).toArray())
        holds = holds || entry.toObject().value("name").toString() == name;
    }
    if (holds != listed)
      found << QStringLiteral("%1 is %2 the added entries the backend lists")
                   .arg(name, listed ? "not among" : "still among");
  }

  // Saves the picture, judges it and prints its line.
  void keep(const QString& file, const QString& shows, const QImage& picture, const Judgement& judgement) {
    const QString path = QDir(setting.paths().out).filePath(file);
    if (picture.isNull() || !picture.save(path)) {
      found << QStringLiteral("%1: no picture could be taken").arg(file);
      return;
    }
    const double ink = PagePicture::ink(picture, TourActions::pageArea);
    if (ink < judgement.minimumInk) {
      found << QStringLiteral("%1: the page shows too little (%2 % drawn on, at least %3 % expected)")
                   .arg(file)
                   .arg(ink * 100, 0, 'f', 1)
                   .arg(judgement.minimumInk * 100, 0, 'f', 1);
    }
    const double change = previous.isNull() ? 1 : PagePicture::changed(previous, picture, TourActions::pageArea);
    if (change < judgement.minimumChange)
      found << QStringLiteral("%1: the page did not change from the one before").arg(file);
    if (judgement.alsoShows) {
      const QString missing = judgement.alsoShows(picture);
      if (!missing.isEmpty()) found << file + QStringLiteral(": ") + missing;
    }
    std::cout << "  " << shownPath(path).leftJustified(column).toStdString() << "  " << shows.toStdString()
              << std::endl;
    previous = picture;
  }

  TourActions& hands;
  const DemoSetting& setting;
  QStringList& found;
  qsizetype column = 0;
  QImage previous;
};

// Asks the launcher to quit; false when it crashed doing so (not when it had to be killed for taking too long).
bool stop(QProcess& launcher) {
  // The system's way to ask for a quit; the launcher confirms it with the (fake) backend first.
  launcher.terminate();
  if (!launcher.waitForFinished(10000)) {
    launcher.kill();
    launcher.waitForFinished(5000);
    return true;
  }
  return launcher.exitStatus() == QProcess::NormalExit;
}

}  // namespace

bool LauncherTour::run() {
  if (!VirtualDisplay::available()) {
    found << QStringLiteral("Xvfb is missing (scripts/setup installs it)");
    return false;
  }
  VirtualDisplay display;
  if (!display.running()) {
    found << QStringLiteral("the virtual X server did not start");
    return false;
  }
  QProcess launcher;
  launcher.setProcessEnvironment(setting.launcherEnvironment(QString::fromStdString(display.name())));
  launcher.setStandardOutputFile(setting.launcherLog());
  launcher.setProcessChannelMode(QProcess::MergedChannels);
  launcher.setChildProcessModifier(endWithStarter);
  launcher.start(setting.launcher(), {});
  if (!launcher.waitForStarted(10000)) {
    found << QStringLiteral("the launcher did not start");
    return false;
  }
  XScreen screen(display.name());
  std::optional<QRect> window;
  pollUntil([&] {
    window = screen.topLevelWindow();
    return (window && window->size() == LauncherPlaces::windowSize) || launcher.state() != QProcess::Running;
  });
  if (!window || window->size() != LauncherPlaces::windowSize) {
    found << QStringLiteral("the launcher's main window did not appear (see %1)").arg(setting.launcherLog());
    stop(launcher);
    return false;
  }
  TourActions hands(screen, *window, pid_t(launcher.processId()), setting.backendLog(), setting.desktopLog());
  // The home page fills as the relay's first snapshot and calls arrive.
  pollUntil([&] { return homeShowsCalls(hands.picture()).isEmpty(); });
  Tour(hands, setting, found).run();
  if (!stop(launcher))
    found << QStringLiteral("the launcher crashed as it quit (see %1)").arg(setting.launcherLog());
  return found.isEmpty();
}
