// The mode's end with sessions and runtimes a real machine rarely produces: the mode runs in a forked child
// whose standard input and output are pipes, with a substituted runtime builder or session.
#include "remote_desktop/remote_desktop_mode.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/platform.hpp"
#include "platform/sim/desktop.hpp"
#include "remote_desktop/desktop_session.hpp"
#include "support/remote_signal.hpp"

namespace halvix {
namespace {

using test::ReceiptPlace;

struct ChildRun {
  std::string output;
  int status = -1;
};

ChildRun run_mode_in_child(const RemoteDesktopModeParts& parts, const std::string& input) {
  int in[2];
  int out[2];
  if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe");
  const pid_t child = fork();
  if (child == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    close(in[1]);
    close(out[0]);
    _exit(run_remote_desktop_mode(parts));
  }
  close(in[0]);
  close(out[1]);
  (void)!write(in[1], input.data(), input.size());  // the child reads before it ends; stdin stays open
  ChildRun run;
  char chunk[4096];
  pollfd ready{out[0], POLLIN, 0};
  while (poll(&ready, 1, 60000) > 0) {
    const ssize_t got = read(out[0], chunk, sizeof chunk);
    if (got <= 0) break;
    run.output.append(chunk, static_cast<std::size_t>(got));
  }
  close(in[1]);
  close(out[0]);
  int raw = 0;
  waitpid(child, &raw, 0);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

TEST(RemoteDesktopModeEnd, ReceiptAndErrorLineFollowWhatTheSessionReports) {
  struct Case {
    const char* name;
    RemoteDesktopModeParts parts;
    std::string output;
    std::string receipt_signal;  // "none" when no receipt may be written
  };
  auto session = [](std::optional<std::string> result, bool allow_receipt) {
    return [result, allow_receipt](const Json&, StopWriter, StopReader, bool& receipt_allowed, SessionRuntime&) {
      receipt_allowed = allow_receipt;
      return result;
    };
  };
  const auto failing_runtime = []() -> std::unique_ptr<SessionRuntime> { throw std::system_error(EAGAIN, std::generic_category()); };
  const std::string native = R"({"code":"DESKTOP_NATIVE_FAILED","type":"error"})";
  const Case cases[] = {
      {"runtime cannot be built", {failing_runtime, session("NOT_REACHED", true)}, native + "\n", native},
      {"stack error text", {build_session_runtime, session("ICE failed: no candidates", true)}, native + "\n", native},
      {"empty error text", {build_session_runtime, session("", true)}, native + "\n", native},
      {"code of 81 bytes", {build_session_runtime, session(std::string(81, 'E'), true)}, native + "\n", native},
      {"close failed after an error", {build_session_runtime, session("DESKTOP_CHANNEL_CLOSED", false)},
       R"({"code":"DESKTOP_CHANNEL_CLOSED","type":"error"})" "\n", "none"},
      {"close failed after success", {build_session_runtime, session(std::nullopt, false)}, "", "none"},
      {"success", {build_session_runtime, session(std::nullopt, true)}, "", test::kStoppedSignal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReceiptPlace place;
    const auto run = run_mode_in_child(c.parts, test::signal_line("view", place.descriptor()));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(place.receipt_signal(), c.receipt_signal);
  }
}

TEST(DesktopSession, AStopRequestedBeforeTheChecksOfTheDesktopEndsItAsStopped) {
  plat::install(plat::sim::Desktop::from_json(R"({"permissions": {"screenCapture": false}})"));
  SessionRuntime runtime;
  const Json signal = Json::object({{"mode", "view"}, {"sdp", test::kApplicationOffer}});
  {
    auto stop = StopFlag::create();
    bool receipt_allowed = true;
    EXPECT_EQ(desktop_session(signal, stop.writer, stop.reader, receipt_allowed, runtime),
              std::optional<std::string>("SCREEN_PERMISSION_REQUIRED"));
  }
  {
    auto stop = StopFlag::create();
    stop.writer.raise();
    bool receipt_allowed = true;
    EXPECT_EQ(desktop_session(signal, stop.writer, stop.reader, receipt_allowed, runtime), std::nullopt);
    EXPECT_TRUE(receipt_allowed);
  }
  {
    // The signal's own members are checked even then.
    auto stop = StopFlag::create();
    stop.writer.raise();
    bool receipt_allowed = true;
    EXPECT_EQ(desktop_session(Json::object({{"mode", "views"}}), stop.writer, stop.reader, receipt_allowed, runtime),
              std::optional<std::string>("DESKTOP_MODE_INVALID"));
  }
}

TEST(DesktopSession, ViewModeNeedsNoAccessibilityAndRunsUntilStopped) {
  plat::install(plat::sim::Desktop::from_json(R"({"permissions": {"accessibility": false}})"));
  SessionRuntime runtime;
  for (const char* mode : {"view", "control"}) {
    SCOPED_TRACE(mode);
    auto stop = StopFlag::create();
    StopWriter late_stop = stop.writer;
    // Only a session that got past its checks is still running when this stop comes.
    std::thread stopper([late_stop] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      late_stop.raise();
    });
    bool receipt_allowed = true;
    const auto result = desktop_session(Json::object({{"mode", mode}, {"sdp", test::kApplicationOffer}}), stop.writer,
                                        stop.reader, receipt_allowed, runtime);
    stopper.join();
    EXPECT_EQ(result, std::string(mode) == "view" ? std::nullopt
                                                 : std::optional<std::string>("ACCESSIBILITY_PERMISSION_REQUIRED"));
  }
}

}  // namespace
}  // namespace halvix
