// The recorder's control through the real launcher: argument checks, start-up failures, the capture lock
// shared with the desktop host, the command lines on standard input and the limits that end a recording.
// Every ending leaves a whole receipt and one "finished" line that agrees with it.
#include "support/RecorderSession.h"

#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

QJsonObject finishedLine(const char* status, const char* reason) {
  return {{"event", "finished"}, {"status", status}, {"reason", reason}};
}

std::vector<std::string> kinds(const std::vector<QJsonObject>& events) {
  std::vector<std::string> result;
  for (const auto& event : events) result.push_back(event.value("event").toString().toStdString());
  return result;
}

// Ends the session and checks that the receipt says what the "finished" line said. An empty `status`
// accepts either (when it depends on whether a frame came before the end).
void expectEnding(RecorderSession& session, std::string status, const char* reason,
                  const std::optional<std::string>& error) {
  const auto events = session.eventsUntil("finished");
  ASSERT_FALSE(events.empty());
  if (status.empty()) status = events.back().value("status").toString().toStdString();
  EXPECT_EQ(events.back(), finishedLine(status.c_str(), reason));
  const ProcessResult end = session.finish();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.status, 0);
  const QJsonObject receipt = session.receiptObject();
  EXPECT_EQ(receipt.value("status").toString().toStdString(), status);
  EXPECT_EQ(receipt.value("reason").toString(), reason);
  if (error) {
    EXPECT_EQ(receipt.value("error").toString().toStdString(), *error);
  } else {
    EXPECT_TRUE(receipt.value("error").isNull()) << receipt.value("error").toString().toStdString();
  }
}

std::string snapshotLine(const std::string& id) { return R"({"action":"snapshot","id":")" + id + "\"}\n"; }

}  // namespace

TEST(RecorderControl, BadArgumentsExit64WithoutOutputOrReceipt) {
  RecorderSession session(recorderDesktop(320, 200));
  struct Case {
    const char* what;
    int index;  // into the arguments after the flag; -1: drop the last, 8: add one
    std::string value;
  };
  const std::vector<Case> cases = {
      {"seven arguments", -1, ""},       {"nine arguments", 8, "x"},
      {"pid 1", 0, "1"},                 {"pid out of range", 0, "2147483648"},
      {"window 0", 2, "0"},              {"duration 0.5", 5, "0.5"},
      {"duration 181", 5, "181"},        {"duration not a number", 5, "nan"},
      {"start token of 6 digits", 1, "123456"}, {"relative video path", 3, "recording.mp4"},
      {"relative receipt path", 4, "receipt.json"}, {"relative task card path", 6, "card.json"},
      {"empty task session id", 7, ""},  {"257-character task session id", 7, std::string(257, 's')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> argv = session.arguments({});
    if (c.index == -1) {
      argv.pop_back();
    } else if (c.index == 8) {
      argv.push_back(c.value);
    } else {
      argv[2 + static_cast<std::size_t>(c.index)] = c.value;
    }
    const ProcessResult result = runProcess(argv, session.environment());
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 64);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_FALSE(std::filesystem::exists(session.receipt()));
  }
}

TEST(RecorderControl, EdgeValuesOfTheArgumentsAreAccepted) {
  // Accepted arguments start a recording; a wrong start token then ends it at once, with a receipt.
  struct Case {
    const char* what;
    RecorderStart start;
  };
  RecorderStart plusPid;
  plusPid.pid = "+4194601";
  RecorderStart longest;
  longest.duration = "180";
  longest.taskSessionId = std::string(256, 's');
  for (Case c : {Case{"pid with a plus sign", plusPid}, Case{"duration 180, 256-character id", longest}}) {
    SCOPED_TRACE(c.what);
    RecorderSession session(recorderDesktop(320, 200));
    c.start.processStart = "1717000000000002";
    session.start(c.start);
    expectEnding(session, "failed", "start_failed", "APP_INSTANCE_CHANGED");
  }
}

TEST(RecorderControl, StartUpFailuresEndWithTheirCodeAndNoVideo) {
  struct Case {
    const char* what;
    std::string desktop;
    RecorderStart start;
    std::string error;
  };
  RecorderStart otherWindow;
  otherWindow.windowId = "502";
  RecorderStart otherToken;
  otherToken.processStart = "1717000000000009";
  RecorderStart otherPid;
  otherPid.pid = "4194602";
  otherPid.processStart = "1717000000000002";
  const std::string twoApps =
      R"({"processes": [{"pid": 4194601, "start": "1717000000000001", "executable": "/a", "app": {"name": "A"}},
                        {"pid": 4194602, "start": "1717000000000002", "executable": "/b", "app": {"name": "B"}}],
          "windows": [{"id": 501, "pid": 4194601, "bounds": [0, 0, 400, 300]}]})";
  const std::vector<Case> cases = {
      {"window of another application", twoApps, otherPid, "WINDOW_NOT_AVAILABLE"},
      {"no such window", recorderDesktop(320, 200), otherWindow, "WINDOW_NOT_AVAILABLE"},
      {"window off screen", recorderDesktop(320, 200, R"("onScreen": false)"), {}, "WINDOW_NOT_AVAILABLE"},
      {"window one point wide", recorderDesktop(1, 200), {}, "WINDOW_NOT_AVAILABLE"},
      {"start token of another instance", recorderDesktop(320, 200), otherToken, "APP_INSTANCE_CHANGED"},
      {"application gone", recorderDesktop(320, 200, "", R"("schedule": [{"atMs": 0, "do": [{"quit": 4194601}]}])"),
       {}, "APP_INSTANCE_CHANGED"},
      {"Screen Recording denied", recorderDesktop(320, 200, "", R"("permissions": {"screenCapture": false})"), {},
       "SCREEN_PERMISSION_REQUIRED"},
      {"window list fails", recorderDesktop(320, 200, "", R"("capture": {"content": [{"error": "declined"}]})"), {},
       "SCREEN_CAPTURE_ERROR"},
      {"stream does not start", recorderDesktop(320, 200, "", R"("capture": {"stream": [{"startError": "busy"}]})"),
       {}, "SCREEN_CAPTURE_ERROR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecorderSession session(c.desktop);
    session.start(c.start);
    expectEnding(session, "failed", "start_failed", c.error);
    EXPECT_FALSE(std::filesystem::exists(session.video()));
    EXPECT_EQ(session.receiptObject().value("bytes").toInteger(), 0);
  }
}

TEST(RecorderControl, TheCaptureLockKeepsTheRecorderAndTheDesktopHostApart) {
  RecorderSession session(recorderDesktop(320, 200, R"("animated": true)"));
  const std::vector<std::string> host{std::string(HALVIX_BUNDLE_CONTENTS) + "/MacOS/halvix-desktop"};
  const std::string capture = R"({"id":"c","method":"capture_display","params":{}})" "\n";

  {
    // A host that has captured holds the lock until it ends: the recorder gives up at once.
    ChildProcess holder(host, session.environment(), ChildProcess::Input::pipe);
    ASSERT_TRUE(holder.writeInput(capture));
    const auto answer = holder.readLine();
    ASSERT_TRUE(answer);
    ASSERT_FALSE(parseJsonLine(*answer).contains("error")) << *answer;
    session.start();
    expectEnding(session, "failed", "start_failed", "CAPTURE_COORDINATOR_BUSY");
  }

  // While the recorder records, a host's capture waits its 5 s (a quarter second here) and times out.
  session.start();
  ASSERT_EQ(session.nextEvent()->value("event").toString(), "started");
  ASSERT_TRUE(session.snapshotOfFirstFrame());
  ChildProcess waiting(host, session.environment("20"), ChildProcess::Input::pipe);
  ASSERT_TRUE(waiting.writeInput(capture));
  const auto answer = waiting.readLine();
  ASSERT_TRUE(answer);
  EXPECT_EQ(parseJsonLine(*answer).value("error").toObject().value("code").toString(), "OBSERVATION_TIMEOUT") << *answer;
  session.send("stop\n");
  expectEnding(session, "complete", "requested", std::nullopt);
}

TEST(RecorderControl, CommandLinesAreActedOnOnlyInTheirExactForm) {
  RecorderSession session(recorderDesktop(320, 200, R"("animated": true)"));
  session.start();
  ASSERT_EQ(session.nextEvent()->value("event").toString(), "started");
  ASSERT_TRUE(session.snapshotOfFirstFrame());
  // Near-stops and malformed lines are ignored; an empty id is answered, a 65-character one is not.
  ASSERT_TRUE(session.send("stop\r\n stop\nSTOP\n{\"action\":\"snapshot\"}\n[1]\n" + snapshotLine(std::string(65, 'x')) +
                           snapshotLine("")));
  auto answer = session.nextEvent();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->value("id").toString(), "");
  EXPECT_EQ(answer->value("width").toInt(), 320);
  // Split across writes, a line still counts once it is whole.
  ASSERT_TRUE(session.send("{\"action\":\"snap"));
  std::this_thread::sleep_for(200ms);
  ASSERT_TRUE(session.send("shot\",\"id\":\"" + std::string(64, 'y') + "\"}\n"));
  answer = session.nextEvent();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->value("id").toString().size(), 64);
  EXPECT_TRUE(answer->contains("data"));
  // The exact "stop" ends it; a second one changes nothing and later snapshots are not ready.
  ASSERT_TRUE(session.send("stop\n" + snapshotLine("late") + "stop\n"));
  const auto events = session.eventsUntil("finished");
  ASSERT_EQ(kinds(events), (std::vector<std::string>{"snapshot", "finished"}));
  EXPECT_EQ(events[0], (QJsonObject{{"event", "snapshot"}, {"id", "late"}, {"error", "RECORDING_NOT_READY"}}));
  EXPECT_EQ(events[1], finishedLine("complete", "requested"));
  EXPECT_EQ(session.finish().status, 0);
}

TEST(RecorderControl, ControllerFaultsEndTheRecording) {
  {
    SCOPED_TRACE("input closed at once");
    RecorderSession session(recorderDesktop(320, 200, R"("animated": true)"));
    RecorderStart start;
    start.inputOpen = false;
    session.start(start);
    const auto events = session.eventsUntil("finished");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().value("reason").toString(), "controller_disconnected");
    EXPECT_EQ(session.finish().status, 0);
    const QJsonObject receipt = session.receiptObject();
    EXPECT_EQ(receipt.value("reason").toString(), "controller_disconnected");
    EXPECT_EQ(receipt.value("status"), events.back().value("status"));
    // The end of input may come while start-up still runs: start-up then gives up at its last check
    // before capture with APP_INSTANCE_CHANGED, and the stop keeps its reason.
    if (!receipt.value("error").isNull()) EXPECT_EQ(receipt.value("error").toString(), "APP_INSTANCE_CHANGED");
  }
  {
    SCOPED_TRACE("input closed while recording");
    RecorderSession session(recorderDesktop(320, 200, R"("animated": true)"));
    session.start();
    ASSERT_EQ(session.nextEvent()->value("event").toString(), "started");
    ASSERT_TRUE(session.snapshotOfFirstFrame());
    session.process().closeInput();
    expectEnding(session, "complete", "controller_disconnected", std::nullopt);
  }
  {
    SCOPED_TRACE("one write of more than 16384 bytes");
    RecorderSession session(recorderDesktop(320, 200, R"("animated": true)"));
    session.start();
    ASSERT_EQ(session.nextEvent()->value("event").toString(), "started");
    ASSERT_TRUE(session.snapshotOfFirstFrame());
    std::string lines;
    while (lines.size() < 20000) lines += snapshotLine("s");
    lines.resize(20000);
    ASSERT_TRUE(session.send(lines));
    const auto events = session.eventsUntil("finished");
    ASSERT_EQ(kinds(events), std::vector<std::string>{"finished"}) << "no line of that write was acted on";
    EXPECT_EQ(events.back(), finishedLine("complete", "controller_protocol_error"));
    EXPECT_EQ(session.finish().status, 0);
  }
}

TEST(RecorderControl, SnapshotsAreNotReadyBeforeCaptureAndStaleWithoutNewFrames) {
  {
    SCOPED_TRACE("before started");
    // The window list answers after a minute, long after the test has stopped the recording.
    RecorderSession session(recorderDesktop(320, 200, "", R"("capture": {"content": [{"delayMs": 60000}]})"));
    session.start();
    ASSERT_TRUE(session.send(snapshotLine("early")));
    const auto answer = session.nextEvent();
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, (QJsonObject{{"event", "snapshot"}, {"id", "early"}, {"error", "RECORDING_NOT_READY"}}));
    session.send("stop\n");
    expectEnding(session, "failed", "requested", std::nullopt);
  }
  {
    SCOPED_TRACE("a window that never changes");
    // Its one frame is fresh for 2 s of recorder time. At real speed the snapshot that shows it has those 2 s to
    // come, and the next one is asked for once they have passed, however late the frame came.
    RecorderSession session(recorderDesktop(320, 200));
    session.start();
    ASSERT_EQ(session.nextEvent()->value("event").toString(), "started");
    ASSERT_TRUE(session.snapshotOfFirstFrame());
    std::this_thread::sleep_for(2500ms);
    ASSERT_TRUE(session.send(snapshotLine("quiet")));
    const auto answer = session.nextEvent();
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, (QJsonObject{{"event", "snapshot"}, {"id", "quiet"}, {"error", "RECORDING_FRAME_STALE"}}));
    session.send("stop\n");
    expectEnding(session, "complete", "requested", std::nullopt);
  }
}

TEST(RecorderControl, LimitsAndTheTaskCardEndTheRecording) {
  struct Case {
    const char* what;
    std::string desktop;
    std::string duration;
    std::function<void(RecorderSession&)> whileRecording;
    const char* status;  // "": either, depending on whether a frame came before the end
    const char* reason;
    std::optional<std::string> error;
  };
  const std::string animated = R"("animated": true)";
  // The desktop changes when the test makes this file, once the recording runs.
  const QTemporaryDir folder;
  const std::string go = folder.filePath("go").toStdString();
  const auto onGo = [&go](const std::string& action) {
    return R"("rules": [{"on": {"file": ")" + go + R"("}, "do": [)" + action + "]}]";
  };
  const auto makeGo = [&go](RecorderSession&) { std::ofstream(go) << ""; };
  const std::vector<Case> cases = {
      {"task finished", recorderDesktop(320, 200, animated), "60",
       [](RecorderSession& s) { s.writeCard("完成"); }, "", "task_finished", std::nullopt},
      {"task abandoned", recorderDesktop(320, 200, animated), "60",
       [](RecorderSession& s) { s.writeCard("放弃"); }, "", "task_finished", std::nullopt},
      {"another task session", recorderDesktop(320, 200, animated), "60",
       [](RecorderSession& s) { s.writeCard("进行中", "task-2"); }, "", "task_status_unavailable",
       std::nullopt},
      {"task card removed", recorderDesktop(320, 200, animated), "60",
       [](RecorderSession& s) { std::filesystem::remove(s.card()); }, "", "task_status_unavailable",
       std::nullopt},
      {"duration of 1 s", recorderDesktop(320, 200, animated), "1", nullptr, "", "duration_limit",
       std::nullopt},
      {"application quits", recorderDesktop(320, 200, animated, onGo(R"({"quit": 4194601})")), "60", makeGo, "",
       "window_unavailable", std::nullopt},
      {"pid taken over by another process",
       recorderDesktop(320, 200, animated, onGo(R"({"quit": {"pid": 4194601, "outcome": "reusePid"}})")), "60", makeGo,
       "", "window_unavailable", std::nullopt},
      {"window closed while the application stays", recorderDesktop(320, 200, animated, onGo(R"({"closeWindow": 501})")),
       "60", makeGo, "", "window_unavailable", std::nullopt},
      {"stream fails while the window stays",
       recorderDesktop(320, 200, animated, R"("capture": {"stream": [{"failAfterMs": 2000, "error": "lost"}]})"), "60",
       nullptr, "failed", "capture_failed", "CAPTURE_STREAM_FAILED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(go);
    RecorderSession session(c.desktop);
    RecorderStart start;
    start.duration = c.duration;
    start.clockScale = "4";
    session.start(start);
    ASSERT_EQ(session.nextEvent()->value("event").toString(), "started");
    if (c.whileRecording) c.whileRecording(session);
    // The reason tells which check ended it: the 60 s limit would have ended it as duration_limit.
    expectEnding(session, c.status, c.reason, c.error);
  }
}
