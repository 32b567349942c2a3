// The launcher's showcase as scripts/demo launcher runs it without a display: the real launcher on a virtual X
// server, its pages opened and one change made on each by clicks, a picture of each. The demo judges every
// page filled, every change taken, every backend answer its own scenario's (no refusal of the fake's, which the
// page would show as an error code) and the history's counts in agreement with its lists, and exits 1 when not.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <utility>
#include <string>

#include "VirtualDisplay.h"

namespace {

const QString kDemo = QStringLiteral(HALVIX_BINARY_DIR "/tools/demo-launcher/demo-launcher");
const QString kData = QStringLiteral(HALVIX_SOURCE_DIR "/tools/demo-launcher/data");
const char* const kPictures[] = {
    "home.png",           "skills.png", "skills-added.png",    "mcp.png",      "mcp-removed.png",
    "history.png",        "plans.png",  "history-session.png", "settings.png", "settings-switched.png",
    "update-question.png"};

struct DemoRun {
  int status = -1;
  std::string output;
};

// Runs the demo headless into `out` for a caller of `caller`'s environment; its output has standard error in it.
DemoRun runDemo(const QString& out, const QStringList& extra = {},
                const QProcessEnvironment& caller = QProcessEnvironment::systemEnvironment()) {
  QProcess demo;
  demo.setProcessEnvironment(caller);
  demo.setProcessChannelMode(QProcess::MergedChannels);
  demo.start(kDemo, QStringList{"--headless", "--build", QStringLiteral(HALVIX_BINARY_DIR), "--out", out} + extra);
  DemoRun run;
  const bool finished = demo.waitForFinished(-1);
  run.output = demo.readAll().toStdString();
  if (finished && demo.exitStatus() == QProcess::NormalExit) run.status = demo.exitCode();
  return run;
}

// The demo's backend scenario with `edit` applied to each of its commands (an edit that answers false drops
// the command), written into `folder`; its path.
QString editedScenario(const QTemporaryDir& folder, const std::function<bool(QJsonObject&)>& edit) {
  QFile source(kData + QStringLiteral("/backend.json"));
  if (!source.open(QIODevice::ReadOnly)) return {};
  QJsonObject scenario = QJsonDocument::fromJson(source.readAll()).object();
  QJsonArray kept;
  for (const QJsonValue command : scenario.value("commands").toArray()) {
    QJsonObject object = command.toObject();
    if (edit(object)) kept.append(object);
  }
  scenario.insert("commands", kept);
  const QString path = folder.filePath(QStringLiteral("backend.json"));
  QFile target(path);
  if (!target.open(QIODevice::WriteOnly)) return {};
  target.write(QJsonDocument(scenario).toJson());
  return path;
}

// The string an Info.plist gives `key`, or nothing.
QString plistString(const QString& path, const char* key) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QString text = QString::fromUtf8(file.readAll());
  const QRegularExpression entry(QStringLiteral("<key>%1</key>\\s*<string>([^<]*)</string>").arg(QLatin1String(key)));
  return entry.match(text).captured(1);
}

QStringList argvOf(const QJsonObject& command) {
  QStringList argv;
  for (const QJsonValue& argument :
       command.contains("argv") ? command.value("argv").toArray() : command.value("argv_prefix").toArray())
    argv << argument.toString();
  return argv;
}

// `value` with what `path` leads to (member names, and element indexes as digits) replaced by `replacement`.
QJsonValue replacedAt(const QJsonValue& value, QStringList path, const QJsonValue& replacement) {
  if (path.isEmpty()) return replacement;
  const QString step = path.takeFirst();
  if (value.isArray()) {
    QJsonArray array = value.toArray();
    array.replace(step.toInt(), replacedAt(array.at(step.toInt()), path, replacement));
    return array;
  }
  QJsonObject object = value.toObject();
  object.insert(step, replacedAt(object.value(step), path, replacement));
  return object;
}

bool xvfbMissing() { return !VirtualDisplay::available(); }

TEST(LauncherDemo, WithoutADisplayItPicturesEveryPageAndAChangeOnEach) {
  if (xvfbMissing()) GTEST_SKIP() << "Xvfb is missing (scripts/setup installs it)";
  QTemporaryDir out;
  // The caller's screen and desktop are not the virtual X server's: a high density and a dark look change nothing.
  QProcessEnvironment caller = QProcessEnvironment::systemEnvironment();
  const QString callerHome = out.filePath(QStringLiteral("caller"));
  QDir().mkpath(callerHome + QStringLiteral("/.config"));
  QFile globals(callerHome + QStringLiteral("/.config/kdeglobals"));
  ASSERT_TRUE(globals.open(QIODevice::WriteOnly));
  globals.write("[Colors:Window]\nBackgroundNormal=32,35,38\n[Colors:Button]\nBackgroundNormal=49,54,59\n");
  globals.close();
  const std::pair<const char*, QString> desktop[] = {{"HOME", callerHome},
                                                     {"XDG_CONFIG_HOME", callerHome + QStringLiteral("/.config")},
                                                     {"QT_SCALE_FACTOR", QStringLiteral("2")},
                                                     {"XDG_CURRENT_DESKTOP", QStringLiteral("KDE")},
                                                     {"KDE_SESSION_VERSION", QStringLiteral("5")}};
  for (const auto& [name, value] : desktop) caller.insert(QString::fromLatin1(name), value);
  const DemoRun run = runDemo(out.filePath(QStringLiteral("launcher")), {}, caller);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("[NOT AS EXPECTED]"), std::string::npos) << run.output;
  for (const char* name : kPictures) {
    SCOPED_TRACE(name);
    // One line a picture: its file, then what it shows.
    EXPECT_NE(run.output.find(std::string("launcher/") + name + "  "), std::string::npos) << run.output;
    const QImage picture(out.filePath(QStringLiteral("launcher/") + QString::fromLatin1(name)));
    EXPECT_EQ(picture.size(), QSize(920, 760));
  }
  // The update the settings page installs is a build of its own: its status bar says a build other than this one.
  const QString current = plistString(out.filePath(QStringLiteral("launcher/Halvix.app/Contents/Info.plist")), "CFBundleVersion");
  const QString update = out.filePath(QStringLiteral("launcher/update/Halvix.app/Contents/Info.plist"));
  EXPECT_EQ(plistString(update, "CFBundleShortVersionString"), QStringLiteral("1.1.0"));
  EXPECT_EQ(plistString(update, "CFBundleVersion"), QStringLiteral("1.1.0"));
  EXPECT_FALSE(current.isEmpty());
  EXPECT_NE(current, QStringLiteral("1.1.0"));
}

TEST(LauncherDemo, APageLeftWithoutItsBackendAnswersFailsTheDemo) {
  if (xvfbMissing()) GTEST_SKIP() << "Xvfb is missing (scripts/setup installs it)";
  QTemporaryDir out;
  // The demo's backend without the machine library: the Skills and MCP pages can only show an error.
  const QString reduced = editedScenario(
      out, [](QJsonObject& command) { return argvOf(command).first() != QLatin1String("machine-library"); });
  ASSERT_FALSE(reduced.isEmpty());

  const DemoRun run = runDemo(out.filePath(QStringLiteral("launcher")), {"--backend-scenario", reduced});
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("[NOT AS EXPECTED] skills.png: the page shows too little"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("[NOT AS EXPECTED] mcp.png: the page shows too little"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("the demo's backend had no answer for: machine-library --action list"), std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("[NOT AS EXPECTED] home.png"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("[NOT AS EXPECTED] settings"), std::string::npos) << run.output;
}

TEST(LauncherDemo, AChangeTheBackendRefusesOrACountThatDisagreesWithItsListFailsTheDemo) {
  if (xvfbMissing()) GTEST_SKIP() << "Xvfb is missing (scripts/setup installs it)";
  QTemporaryDir out;
  struct Break {
    const char* what;
    std::function<bool(QJsonObject&)> edit;
    const char* reported;
  };
  const Break breaks[] = {
      {"no answer for adding a skill",
       [](QJsonObject& command) {
         return argvOf(command).mid(0, 3) != QStringList{"machine-library", "--action", "add-skill"};
       },
       "the demo's backend had no answer for: machine-library --action add-skill --file "},
      {"a session that counts more records than its list holds",
       [](QJsonObject& command) {
         if (argvOf(command) == QStringList{"app-history", "--action", "sessions"})
           command =
               replacedAt(command, {"answers", "0", "steps", "0", "json", "sessions", "1", "count"}, 42).toObject();
         return true;
       },
       "[NOT AS EXPECTED] 会话历史: 部署预览环境 counts 42 records, its list has 6"},
  };
  const QString broken = editedScenario(out, [&](QJsonObject& command) {
    for (const Break& each : breaks)
      if (!each.edit(command)) return false;
    return true;
  });
  ASSERT_FALSE(broken.isEmpty());

  const DemoRun run = runDemo(out.filePath(QStringLiteral("launcher")), {"--backend-scenario", broken});
  EXPECT_EQ(run.status, 1) << run.output;
  for (const Break& each : breaks)
    EXPECT_NE(run.output.find(each.reported), std::string::npos) << each.what << "\n" << run.output;
  // The page shows the refusal, not the skill among the added ones.
  EXPECT_NE(run.output.find("release-notes is not among the added entries the backend lists"), std::string::npos)
      << run.output;
}

}  // namespace
