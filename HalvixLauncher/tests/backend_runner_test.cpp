// The backend runner against the fake halvix-cli, watched from outside through the runner probe: codes,
// replies, output caps, killed backends, both output destinations, descriptors, runCLI's bookkeeping.
#include "support/ChildProcess.h"
#include "support/TempBundle.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

#include <signal.h>

#include <filesystem>
#include <fstream>

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

struct ProbeEvents {
  std::vector<QJsonObject> events;
  ProcessResult result;

  std::vector<QString> names() const {
    std::vector<QString> result;
    for (const QJsonObject& event : events) result.push_back(event.value("event").toString());
    return result;
  }
  QJsonObject completed() const {
    for (const QJsonObject& event : events) {
      if (event.value("event") == "completed") return event;
    }
    return {};
  }
};

std::vector<std::string> probeArgv(const TempBundle& bundle, const char* mode, const std::vector<std::string>& options,
                                   const std::vector<QStringList>& commands) {
  std::vector<std::string> argv{bundle.probe().string(), mode};
  argv.insert(argv.end(), options.begin(), options.end());
  for (const QStringList& command : commands) {
    argv.push_back("--");
    for (const QString& argument : command) argv.push_back(argument.toStdString());
  }
  return argv;
}

ProbeEvents collect(ChildProcess& probe) {
  ProbeEvents run;
  while (auto line = probe.readLine()) run.events.push_back(parseJsonLine(*line));
  run.result = probe.finish();
  return run;
}

// CommandRunner::run once, pipe or preserved-file mode.
ProbeEvents runOnce(const TempBundle& bundle, const QStringList& arguments, bool preserve = false,
                    std::vector<EnvChange> env = {}) {
  ChildProcess probe(probeArgv(bundle, "run", preserve ? std::vector<std::string>{"--preserve"} : std::vector<std::string>{},
                               {arguments}),
                     bundle.env(std::move(env)));
  return collect(probe);
}

QJsonObject expectReply(const char* json) { return QJsonDocument::fromJson(json).object(); }

}  // namespace

TEST(BackendRunner, ErrorLinesRepliesAndStatuses) {
  struct Case {
    const char* what;
    QJsonArray steps;
    int exitStatus;
    std::optional<QJsonObject> reply;
    const char* code;
  };
  const QString tooLong = QString("halvix: A") + QString(80, 'B') + ": x\n";
  // Owns the text the table points into for as long as the table lives.
  const QByteArray longestCode = (QString("A") + QString(79, '9')).toLatin1();
  const std::vector<Case> cases = {
      {"error line only", {out("halvix: ALREADY_RUNNING: the backend runs\n")}, 1, std::nullopt, "ALREADY_RUNNING"},
      {"reply on success", {out("{\"running\": true, \"pending\": {\"requests\": 2}}\n")}, 0,
       expectReply(R"({"running":true,"pending":{"requests":2}})"), "UPDATE_FAILED"},
      {"reply and error line: no reply, the code", {out("{\"a\":1}\nhalvix: APP_CONTROL_BUSY: busy\n")}, 3,
       std::nullopt, "APP_CONTROL_BUSY"},
      {"first of two error lines after other text",
       {out("working\nhalvix: FIRST_CODE: one\n"), err("halvix: SECOND_CODE: two\n")}, 1, std::nullopt, "FIRST_CODE"},
      {"error line on standard error", {err("halvix: RELEASE_HASH_MISMATCH: bad\n")}, 4, std::nullopt,
       "RELEASE_HASH_MISMATCH"},
      {"code of 80 characters", {out(QString("halvix: A") + QString(79, '9') + ": x\n")}, 1, std::nullopt,
       longestCode.constData()},
      {"lines that do not match",
       {out(" halvix: SPACE: x\nhalvix: lower: x\nhalvix: 9DIGIT: x\nHalvix: CASE: x\nhalvix:NOSPACE: x\n"),
        out(tooLong)},
       1, std::nullopt, "UPDATE_FAILED"},
      {"success with empty output", {}, 0, std::nullopt, "UPDATE_FAILED"},
      {"array is no reply", {out("[1, 2]")}, 0, std::nullopt, "UPDATE_FAILED"},
      {"both streams merge in write order", {out("{\"a\":"), err("1}")}, 0, expectReply(R"({"a":1})"), "UPDATE_FAILED"},
  };
  TempBundle bundle;
  QJsonArray commands;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    commands.append(scripted({"case", QString::number(i)}, {answer(cases[i].steps, cases[i].exitStatus)}));
  }
  bundle.writeScenario(commands);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const QJsonObject completed = runOnce(bundle, {"case", QString::number(i)}).completed();
    EXPECT_EQ(completed.value("status").toInt(), c.exitStatus);
    if (c.reply) {
      EXPECT_EQ(completed.value("reply").toObject(), *c.reply);
    } else {
      EXPECT_TRUE(completed.value("reply").isNull());
    }
    EXPECT_EQ(completed.value("code").toString(), QString(c.code));
    EXPECT_TRUE(completed.value("main_thread").toBool());
  }
}

TEST(BackendRunner, PipeRunStartsTheBundledBackendWithNothingElseInherited) {
  TempBundle bundle;
  bundle.writeScenario({scripted({"app-control", "--action", "status"}, {answer({out("{\"running\":false}")})})});
  const ProbeEvents run = runOnce(bundle, {"app-control", "--action", "status"});
  ASSERT_EQ(run.names(), (std::vector<QString>{"started", "returned", "completed"}));
  const QJsonObject completed = run.completed();
  EXPECT_EQ(completed.value("status").toInt(), 0);
  EXPECT_EQ(completed.value("pid"), run.events.front().value("pid"));
  EXPECT_FALSE(completed.value("running").toBool()) << "the process is collected before the completion";

  const auto calls = bundle.logged();
  ASSERT_EQ(calls.size(), 1u);
  const QJsonObject call = calls.front();
  EXPECT_EQ(call.value("argv").toVariant().toStringList(),
            (QStringList{QString::fromStdString(bundle.backend().string()), "app-control", "--action", "status"}));
  EXPECT_EQ(call.value("stdin").toString(), "/dev/null");
  EXPECT_EQ(call.value("stdout").toObject(),
            expectReply(R"({"type":"pipe","same_as_stderr":true,"unlinked":false})"));
  EXPECT_EQ(call.value("extra_fds").toArray(), QJsonArray()) << "every other descriptor is closed on exec";
}

TEST(BackendRunner, OutputIsCappedAndTheBackendDrained) {
  struct Case {
    const char* what;
    QStringList arguments;
    QJsonArray steps;
    int exitStatus;
    bool reply;
    const char* code;
  };
  const auto sized = [](qint64 bytes) { return jsonObjectOfSize(bytes); };
  QJsonArray lateErrorLine{fill(10 * 1024 * 1024, "junk\n"), out("halvix: LATE_CODE: beyond the cap\n")};
  QJsonArray earlyErrorLine{out("halvix: EARLY_CODE: within the cap\n"), fill(10 * 1024 * 1024, "junk\n")};
  const std::vector<Case> cases = {
      {"object of exactly 128 KiB", {"app-history", "--action", "list"}, sized(131072), 0, true, "UPDATE_FAILED"},
      {"one byte more is cut", {"app-history", "--action", "list"}, sized(131073), 0, false, "UPDATE_FAILED"},
      {"library listing up to 2 MiB", {"machine-library", "--action", "list"}, sized(2097152), 0, true,
       "UPDATE_FAILED"},
      {"library listing one byte more", {"machine-library", "--action", "list"}, sized(2097153), 0, false,
       "UPDATE_FAILED"},
      {"library scan keeps the small cap", {"machine-library", "--action", "scan"}, sized(131073), 0, false,
       "UPDATE_FAILED"},
      {"10 MiB of output: drained, the code beyond the cap is lost", {"noisy", "late"}, lateErrorLine, 5, false,
       "UPDATE_FAILED"},
      {"10 MiB of output: the first bytes are kept", {"noisy", "early"}, earlyErrorLine, 6, false, "EARLY_CODE"},
  };
  // Each case gets an argument vector of its own; the cap depends only on the words that stay the same.
  const auto argumentsOf = [&](std::size_t i) { return cases[i].arguments + QStringList{"--after", QString::number(i)}; };
  TempBundle bundle;
  QJsonArray commands;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    commands.append(scripted(argumentsOf(i), {answer(cases[i].steps, cases[i].exitStatus)}));
  }
  bundle.writeScenario(commands);
  for (const bool preserve : {false, true}) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      SCOPED_TRACE(testing::Message() << c.what << (preserve ? " (file)" : " (pipe)"));
      const QJsonObject completed = runOnce(bundle, argumentsOf(i), preserve).completed();
      EXPECT_EQ(completed.value("status").toInt(), c.exitStatus);
      EXPECT_EQ(completed.value("reply").isObject(), c.reply);
      EXPECT_EQ(completed.value("code").toString(), QString(c.code));
    }
  }
}

TEST(BackendRunner, BackendKilledBySignalNeverReadsAsSuccess) {
  TempBundle bundle;
  QJsonArray commands;
  for (const int signal : {SIGKILL, SIGTERM, SIGSEGV}) {
    QJsonObject dies = answer({out("{\"restarted\":true}")});
    dies.insert("signal", signal);
    commands.append(scripted({"dies", QString::number(signal)}, {dies}));
  }
  bundle.writeScenario(commands);
  for (const bool preserve : {false, true}) {
    for (const int signal : {SIGKILL, SIGTERM, SIGSEGV}) {
      SCOPED_TRACE(testing::Message() << "signal " << signal << (preserve ? " (file)" : " (pipe)"));
      const QJsonObject completed = runOnce(bundle, {"dies", QString::number(signal)}, preserve).completed();
      EXPECT_EQ(completed.value("status").toInt(), signal);
      EXPECT_NE(completed.value("status").toInt(), 0);
      EXPECT_EQ(completed.value("code").toString(), "UPDATE_FAILED");
    }
  }
}

TEST(BackendRunner, BackendThatCannotStartCompletesAtOnceWithoutAProcess) {
  for (const bool executable : {false, true}) {
    BundleOptions options;
    options.backend = false;
    TempBundle bundle(options);
    if (!executable) {
      // A halvix-cli that is there but cannot be executed.
      std::ofstream(bundle.backend()) << "#!/bin/sh\necho never\n";
      fs::permissions(bundle.backend(), fs::perms::owner_read | fs::perms::owner_write);
    }
    for (const bool preserve : {false, true}) {
      SCOPED_TRACE(testing::Message() << (executable ? "missing" : "not executable") << (preserve ? " (file)" : " (pipe)"));
      const ProbeEvents run = runOnce(bundle, {"app-control", "--action", "status"}, preserve);
      ASSERT_EQ(run.names(), (std::vector<QString>{"completed", "returned"}))
          << "completes before run returns, without onStart";
      const QJsonObject completed = run.completed();
      EXPECT_TRUE(completed.value("pid").isNull());
      EXPECT_EQ(completed.value("status").toInt(), 126);
      EXPECT_TRUE(completed.value("reply").isNull());
      EXPECT_EQ(completed.value("code").toString(), "UPDATE_FAILED");
      EXPECT_TRUE(completed.value("main_thread").toBool()) << "on the calling thread";
    }
  }
}

TEST(BackendRunner, PreservedOutputLivesInAnUnlinkedFile) {
  TempBundle bundle;
  const fs::path release = bundle.scratch() / "release";
  bundle.writeScenario({scripted({"update", "check"},
                                 {answer({out("{\"updateAvailable\":false,"), waitForFile(release),
                                          err("\"latestVersion\":\"1.0.0\",\"installedVersion\":\"1.0.0\"}")})})});
  ChildProcess probe(probeArgv(bundle, "run", {"--preserve"}, {{"update", "check"}}), bundle.env());
  ASSERT_EQ(parseJsonLine(probe.readLine().value_or("")).value("event"), "started");
  // While the command runs, the temporary directory shows no file.
  EXPECT_TRUE(fs::is_empty(bundle.tmp()));
  std::ofstream{release};
  const ProbeEvents run = collect(probe);
  const QJsonObject completed = run.completed();
  EXPECT_EQ(completed.value("status").toInt(), 0);
  EXPECT_EQ(completed.value("reply").toObject(),
            expectReply(R"({"updateAvailable":false,"latestVersion":"1.0.0","installedVersion":"1.0.0"})"));
  EXPECT_EQ(bundle.logged().front().value("stdout").toObject(),
            expectReply(R"({"type":"file","same_as_stderr":true,"unlinked":true})"));
  EXPECT_TRUE(fs::is_empty(bundle.tmp()));
}

TEST(BackendRunner, PreservedOutputFailsAtOnceWhenTheTemporaryDirectoryIsUnusable) {
  TempBundle bundle;
  bundle.writeScenario({scripted({"update", "check"}, {answer({out("{}")})})});
  std::ofstream(bundle.scratch() / "plain-file") << "x";
  for (const std::string& tmpdir : {(bundle.scratch() / "missing").string(), std::string("tmp"), std::string("."),
                                    (bundle.scratch() / "plain-file").string()}) {
    SCOPED_TRACE(tmpdir);
    const ProbeEvents run = runOnce(bundle, {"update", "check"}, true, {{"TMPDIR", tmpdir}});
    ASSERT_EQ(run.names(), (std::vector<QString>{"completed", "returned"}));
    const QJsonObject completed = run.completed();
    EXPECT_TRUE(completed.value("pid").isNull());
    EXPECT_EQ(completed.value("status").toInt(), 126);
    EXPECT_EQ(completed.value("code").toString(), "UPDATE_FAILED");
  }
  EXPECT_TRUE(bundle.logged().empty()) << "the backend never ran";
}

TEST(BackendRunner, ChildHoldingTheOutputDelaysOnlyThePipeRun) {
  TempBundle bundle;
  bundle.writeScenario({
      scripted({"install", "long"}, {answer({out("{\"installed\":true}"), QJsonObject{{"holder_ms", 120000}}})}),
      scripted({"install", "short"},
               {answer({out("done\n"), QJsonObject{{"holder_ms", 1000}, {"holder_out", "halvix: HOLDER_DONE: x\n"}}})}),
  });

  // File mode reads the output once the backend itself has ended; its child still holds the file.
  const QJsonObject preserved = runOnce(bundle, {"install", "long"}, true).completed();
  EXPECT_EQ(preserved.value("status").toInt(), 0);
  EXPECT_EQ(preserved.value("reply").toObject(), expectReply(R"({"installed":true})"));
  const auto holders = bundle.logged("holder");
  ASSERT_EQ(holders.size(), 1u);
  const pid_t holder = static_cast<pid_t>(holders.front().value("pid").toInteger());
  EXPECT_TRUE(processAlive(holder));
  kill(holder, SIGKILL);

  // A pipe is read to its end: the run completes once the child has let go, with what the child wrote.
  const QJsonObject piped = runOnce(bundle, {"install", "short"}).completed();
  EXPECT_EQ(piped.value("status").toInt(), 0);
  EXPECT_EQ(piped.value("code").toString(), "HOLDER_DONE");
}

TEST(BackendRunner, ConcurrentRunsDoNotHoldEachOthersOutput) {
  TempBundle bundle;
  const fs::path release = bundle.scratch() / "release";
  bundle.writeScenario({scripted({"slow"}, {answer({waitForFile(release), out("{\"slow\":true}")})}),
                        scripted({"fast"}, {answer({out("{\"fast\":true}")})})});
  ChildProcess probe(probeArgv(bundle, "runcli", {}, {{"slow"}, {"fast"}}), bundle.env());
  std::vector<QJsonObject> events;
  // The fast command completes while the slow one, started first, still runs.
  while (auto line = probe.readLine()) {
    events.push_back(parseJsonLine(*line));
    if (events.back().value("event") == "completed") break;
  }
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().value("index").toInt(), 1);
  EXPECT_EQ(events.back().value("reply").toObject(), expectReply(R"({"fast":true})"));
  std::ofstream{release};
  const ProbeEvents rest = collect(probe);
  ASSERT_EQ(rest.names(), (std::vector<QString>{"completed"}));
  EXPECT_EQ(rest.events.front().value("reply").toObject(), expectReply(R"({"slow":true})"));

  for (const QJsonObject& call : bundle.logged()) {
    EXPECT_EQ(call.value("extra_fds").toArray(), QJsonArray());
    EXPECT_EQ(call.value("stdout").toObject().value("type").toString(), "pipe") << "no app-wide operation runs";
  }
  for (const QJsonObject& event : events) EXPECT_TRUE(event.value("operating_pid").isNull());
  EXPECT_TRUE(rest.events.front().value("operating_pid").isNull());
}

TEST(BackendRunner, CommandsOfAnAppWideOperationBecomeTheOperatingProcess) {
  TempBundle bundle;
  const fs::path release = bundle.scratch() / "release";
  bundle.writeScenario({scripted({"update", "download"}, {answer({out("{\"downloaded\":true}")})}),
                        scripted({"update", "install"}, {answer({waitForFile(release), out("{\"installed\":true}")})})});
  ChildProcess probe(probeArgv(bundle, "runcli", {"--updating"}, {{"update", "download"}, {"update", "install"}}),
                     bundle.env());
  std::vector<QJsonObject> events;
  while (events.size() < 3) {
    auto line = probe.readLine();
    ASSERT_TRUE(line);
    events.push_back(parseJsonLine(*line));
  }
  const auto calls = bundle.loggedCalls(2);
  ASSERT_EQ(calls.size(), 2u);
  const auto pidOf = [&](const char* command) {
    for (const QJsonObject& call : calls) {
      if (call.value("argv").toArray().at(2).toString() == command) return call.value("pid").toInteger();
    }
    return qint64(-1);
  };
  // Each command becomes the operating process when it starts; the first one's completion leaves the second
  // one in place.
  EXPECT_EQ(events[0].value("event"), "called");
  EXPECT_EQ(events[0].value("operating_pid").toInteger(), pidOf("download"));
  EXPECT_EQ(events[1].value("event"), "called");
  EXPECT_EQ(events[1].value("operating_pid").toInteger(), pidOf("install"));
  EXPECT_EQ(events[2].value("event"), "completed");
  EXPECT_EQ(events[2].value("index").toInt(), 0);
  EXPECT_EQ(events[2].value("operating_pid").toInteger(), pidOf("install"));
  std::ofstream{release};
  const ProbeEvents rest = collect(probe);
  ASSERT_EQ(rest.names(), (std::vector<QString>{"completed"}));
  EXPECT_EQ(rest.events.front().value("reply").toObject(), expectReply(R"({"installed":true})"));
  EXPECT_TRUE(rest.events.front().value("operating_pid").isNull()) << "its own completion clears it";
  for (const QJsonObject& call : calls) {
    EXPECT_EQ(call.value("stdout").toObject().value("type").toString(), "file") << "output is preserved";
  }
}

TEST(BackendRunner, SandboxClientWithoutDevelopmentServerAnswersUnavailable) {
  BundleOptions options;
  options.identifier = "com.halvix.cli.dev.sandbox";
  TempBundle bundle(options);
  bundle.writeScenario({scripted({"pairing-account"}, {answer({out("{}")})})});
  ChildProcess probe(probeArgv(bundle, "runcli", {}, {{"pairing-account"}}),
                     bundle.env({{"HALVIX_SANDBOX_CLIENT", "1"}}));
  const ProbeEvents run = collect(probe);
  ASSERT_EQ(run.names(), (std::vector<QString>{"completed", "called"})) << "answers at once";
  const QJsonObject completed = run.completed();
  EXPECT_EQ(completed.value("status").toInt(), 1);
  EXPECT_TRUE(completed.value("reply").isNull());
  EXPECT_EQ(completed.value("code").toString(), "SANDBOX_UNAVAILABLE");
  EXPECT_TRUE(bundle.logged().empty()) << "the sandbox client never runs halvix-cli";
}

TEST(BackendRunner, FakeBackendAnswersRepeatedCallsInTurn) {
  TempBundle bundle;
  bundle.writeScenario({scripted({"app-control", "--action", "status"},
                                 {answer({out("{\"running\":false}")}), answer({out("{\"running\":true}")})})});
  for (const char* expected : {R"({"running":false})", R"({"running":true})", R"({"running":true})"}) {
    EXPECT_EQ(runOnce(bundle, {"app-control", "--action", "status"}).completed().value("reply").toObject(),
              expectReply(expected));
  }
  const QJsonObject unscripted = runOnce(bundle, {"app-control", "--action", "quit"}).completed();
  EXPECT_EQ(unscripted.value("status").toInt(), 2);
  EXPECT_EQ(unscripted.value("code").toString(), "FAKE_UNSCRIPTED");
}
