// cli-probe: runs backend commands through the launcher's runner and prints what happens, one JSON line per
// event, so tests can watch the runner from outside.
//
//   cli-probe properties                          the delegate's build properties
//   cli-probe run [--preserve] -- ARGS...         CommandRunner::run once
//   cli-probe runcli [--updating] -- ARGS... [-- ARGS...]...
//                                                 the delegate's runCLI for each command, all started at once
#include "LauncherComposition.h"
#include "shell/HalvixLauncher.h"
#include "shell/core/CommandRunner.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <cstdio>
#include <cstring>

namespace {

void print(const QJsonObject& event) {
  std::fputs(QJsonDocument(event).toJson(QJsonDocument::Compact).append('\n').constData(), stdout);
  std::fflush(stdout);
}

QJsonValue pidOf(const BackendProcessPtr& process) {
  return process ? QJsonValue(static_cast<qint64>(process->pid())) : QJsonValue(QJsonValue::Null);
}

QJsonObject completedEvent(std::int32_t status, const std::optional<CliReply>& reply, const QString& code) {
  return {{"event", "completed"},
          {"status", status},
          {"reply", reply ? QJsonValue(*reply) : QJsonValue(QJsonValue::Null)},
          {"code", code},
          {"main_thread", QThread::currentThread() == QCoreApplication::instance()->thread()}};
}

// The argument lists after the options, each introduced by "--".
QList<QStringList> commandsAfter(int first, int argc, char** argv) {
  QList<QStringList> commands;
  for (int i = first; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) {
      commands.append(QStringList());
    } else if (!commands.isEmpty()) {
      commands.last().append(QString::fromLocal8Bit(argv[i]));
    }
  }
  return commands;
}

bool hasOption(int argc, char** argv, const char* option) {
  for (int i = 2; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], option) == 0) return true;
  }
  return false;
}

int printProperties() {
  print({{"installedVersion", HalvixLauncher::installedVersion()},
         {"isSandboxClient", HalvixLauncher::isSandboxClient()},
         {"isTopologyPreview", HalvixLauncher::isTopologyPreview()}});
  return 0;
}

int runOnce(QCoreApplication& app, const QStringList& arguments, bool preserve) {
  bool done = false;
  CommandRunner::run(
      arguments, preserve, [](const BackendProcessPtr& process) { print({{"event", "started"}, {"pid", pidOf(process)}}); },
      [&](const BackendProcessPtr& process, const CommandOutcome& outcome) {
        QJsonObject event = completedEvent(outcome.status, outcome.reply, outcome.code);
        event.insert("pid", pidOf(process));
        event.insert("running", process && process->isRunning());
        print(event);
        done = true;
        app.quit();
      });
  print({{"event", "returned"}});
  return done ? 0 : app.exec();
}

int runThroughDelegate(QCoreApplication& app, const QList<QStringList>& commands, bool updating) {
  HalvixLauncher delegate(standardLauncherEnvironment({}));
  delegate.updating = updating;
  qsizetype remaining = commands.size();
  for (qsizetype index = 0; index < commands.size(); ++index) {
    delegate.runCLI(commands[index], [&, index](std::int32_t status, const std::optional<CliReply>& reply,
                                                const QString& code) {
      QJsonObject event = completedEvent(status, reply, code);
      event.insert("index", index);
      event.insert("operating_pid", pidOf(delegate.operatingProcess));
      print(event);
      if (--remaining == 0) app.quit();
    });
    print({{"event", "called"}, {"index", index}, {"operating_pid", pidOf(delegate.operatingProcess)}});
  }
  return remaining == 0 ? 0 : app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const char* mode = argc >= 2 ? argv[1] : "";
  const QList<QStringList> commands = commandsAfter(2, argc, argv);
  if (std::strcmp(mode, "properties") == 0) return printProperties();
  if (std::strcmp(mode, "run") == 0 && commands.size() == 1) {
    return runOnce(app, commands.first(), hasOption(argc, argv, "--preserve"));
  }
  if (std::strcmp(mode, "runcli") == 0 && !commands.isEmpty()) {
    return runThroughDelegate(app, commands, hasOption(argc, argv, "--updating"));
  }
  std::fputs("usage: cli-probe properties | run [--preserve] -- ARGS... | runcli [--updating] -- ARGS... [-- ARGS...]\n",
             stderr);
  return 2;
}
