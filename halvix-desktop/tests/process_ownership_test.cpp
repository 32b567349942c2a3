// Process identity and exclusive ownership, through the real halvix-desktop: simulated processes of the
// description and real processes this test starts.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "protocol/json_writer.hpp"
#include "support/child_process.hpp"
#include "support/interactive_host.hpp"
#include "support/sim_desktop.hpp"
#include "support/temp_dir.hpp"

namespace halvix {
namespace {

using test::AnswerError;
using test::answer_error;
using test::answer_result;
using test::InteractiveHost;
using test::member;

const std::string kEditor = "/Applications/Scratchpad.app/Contents/MacOS/Scratchpad";

Json identity(std::int64_t pid, std::string start, std::string executable) {
  return Json::object({{"executable", std::move(executable)}, {"pid", pid}, {"process_start", std::move(start)}});
}

Json sim_process(std::int32_t pid, const std::string& start, Json extra = Json::object()) {
  Json process = Json::object({{"pid", pid}, {"start", start}, {"executable", kEditor}});
  for (const auto& [name, value] : extra.as_object()) process[name] = value;
  return process;
}

// A real process of this test that stays until the test ends.
struct SleepingChild {
  test::ChildProcess process{{"sleep", "600"}};
  std::int32_t pid() const { return process.pid(); }
};

std::string sleep_executable() { return std::filesystem::canonical("/bin/sleep").string(); }

class ProcessOwnership : public ::testing::Test {
 protected:
  const std::int32_t editor = test::unique_sim_pid(0);
  const std::int32_t zombie = test::unique_sim_pid(1);
  const std::int32_t gone = test::unique_sim_pid(2);
  const std::int32_t start_unreadable = test::unique_sim_pid(3);
  const std::int32_t path_unreadable = test::unique_sim_pid(4);
  const std::int32_t reused = test::unique_sim_pid(5);
  const std::string editor_start = "1717000000000001";

  test::SimDesktopFile desktop{to_compact_json(Json::object({{"processes", Json::array({
      sim_process(editor, editor_start, Json::object({{"app", Json::object({{"name", "Scratchpad"}})}})),
      sim_process(zombie, "1717000000000002", Json::object({{"state", "zombie"}})),
      sim_process(gone, "1717000000000003", Json::object({{"state", "gone"}})),
      sim_process(start_unreadable, "1717000000000004", Json::object({{"startReadable", false}})),
      sim_process(path_unreadable, "1717000000000005", Json::object({{"executableReadable", false}})),
      // Quits on request and its pid goes to a new process at once.
      sim_process(reused, "1717000000000006",
                  Json::object({{"app", Json::object({{"name", "Scratchpad"},
                                                      {"termination", Json::object({{"quitAfterMs", 0},
                                                                                    {"outcome", "reusePid"}})}})}})),
  })}}))};

  InteractiveHost start_host() { return InteractiveHost({desktop.environment()}); }
};

TEST_F(ProcessOwnership, ProcessIdentityReadsSimulatedAndRealProcesses) {
  SleepingChild child;
  auto host = start_host();
  EXPECT_EQ(answer_result(host.request("process_identity", Json::object({{"pid", editor}}))),
            identity(editor, editor_start, kEditor));

  const Json real = answer_result(host.request("process_identity", Json::object({{"pid", child.pid()}})));
  ASSERT_TRUE(real.is_object()) << testing::PrintToString(real);
  EXPECT_EQ(member(real, {"pid"}).as_unsigned(), static_cast<std::uint64_t>(child.pid()));
  EXPECT_EQ(member(real, {"executable"}).as_string(), sleep_executable());
  const std::string& token = member(real, {"process_start"}).as_string();
  EXPECT_GT(token.size(), 6u);
  EXPECT_EQ(token.find_first_not_of("0123456789"), std::string::npos) << token;
  // The same process reads the same way every time.
  EXPECT_EQ(answer_result(host.request("process_identity", Json::object({{"pid", child.pid()}}))), real);
}

TEST_F(ProcessOwnership, ProcessIdentityRefusesBadPidsAndUnreadableProcesses) {
  // A real child that has exited but was not reaped yet: a zombie is not a live process.
  const pid_t real_zombie = fork();
  if (real_zombie == 0) _exit(0);
  ASSERT_GT(real_zombie, 0);
  siginfo_t exited{};
  ASSERT_EQ(waitid(P_PID, real_zombie, &exited, WEXITED | WNOWAIT), 0);
  // And one that has been reaped.
  std::int32_t real_gone;
  {
    test::ChildProcess quick({"true"});
    ASSERT_EQ(quick.wait(), 0);
    real_gone = quick.pid();
  }

  const AnswerError bad_pid{"INVALID_ARGUMENT", "Valid PID required"};
  const AnswerError start_gone{"PROCESS_GONE", "Cannot verify process start identity"};
  struct Case {
    Json params;
    AnswerError expected;
  };
  const Case cases[] = {
      {Json::object(), bad_pid},
      {Json::object({{"pid", 1}}), bad_pid},
      {Json::object({{"pid", 0}}), bad_pid},
      {Json::object({{"pid", -3}}), bad_pid},
      {Json::object({{"pid", 2147483648LL}}), bad_pid},
      {Json::object({{"pid", 12.0}}), bad_pid},
      {Json::object({{"pid", 1.5}}), bad_pid},
      {Json::object({{"pid", "7"}}), bad_pid},
      {Json::object({{"pid", zombie}}), start_gone},
      {Json::object({{"pid", gone}}), start_gone},
      {Json::object({{"pid", real_zombie}}), start_gone},
      {Json::object({{"pid", real_gone}}), start_gone},
      {Json::object({{"pid", start_unreadable}}),
       {"PROCESS_IDENTITY_UNAVAILABLE", "Cannot verify process start identity"}},
      {Json::object({{"pid", path_unreadable}}), {"PROCESS_IDENTITY_UNAVAILABLE", "Cannot verify executable identity"}},
  };
  auto host = start_host();
  for (const Case& c : cases) {
    EXPECT_EQ(answer_error(host.request("process_identity", c.params)), c.expected) << testing::PrintToString(c.params);
  }
  waitpid(real_zombie, nullptr, 0);
}

TEST_F(ProcessOwnership, ExecutablePathMustBeUtf8) {
  test::TempDir dir;
  const std::string program = dir.path("sle\xff" "ep");
  std::filesystem::copy_file("/bin/sleep", program);
  test::ChildProcess child({program, "600"});
  auto host = start_host();
  EXPECT_EQ(answer_error(host.request("process_identity", Json::object({{"pid", child.pid()}}))),
            (AnswerError{"PROCESS_IDENTITY_UNAVAILABLE", "Executable path is not valid UTF-8"}));
}

TEST_F(ProcessOwnership, ClaimRecordsTheOwnerAndHoldsItsPrivateLock) {
  auto host = start_host();
  const Json owner = identity(editor, editor_start, kEditor);
  const Json claimed = Json::object({{"owner", owner}});
  EXPECT_EQ(answer_result(host.request("claim", owner)), claimed);
  // Claiming it again verifies it again and keeps the owner and the lock.
  EXPECT_EQ(answer_result(host.request("claim", owner)), claimed);

  const std::string directory = "/tmp/halvix-native-entities-" + std::to_string(geteuid());
  struct stat status {};
  ASSERT_EQ(lstat(directory.c_str(), &status), 0);
  EXPECT_TRUE(S_ISDIR(status.st_mode));
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  const std::string lock = directory + "/" + std::to_string(editor) + "-" + editor_start + ".lock";
  ASSERT_EQ(lstat(lock.c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  // The host holds the lock on exactly that file.
  const int probe = open(lock.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  EXPECT_NE(flock(probe, LOCK_EX | LOCK_NB), 0);
  close(probe);

  // The owner never changes within one service.
  SleepingChild child;
  const Json other = answer_result(host.request("process_identity", Json::object({{"pid", child.pid()}})));
  EXPECT_EQ(answer_error(host.request("claim", other)),
            (AnswerError{"OWNER_CONFLICT", "A helper cannot change its owned application identity"}));
  EXPECT_EQ(answer_result(host.request("claim", owner)), claimed);
}

TEST_F(ProcessOwnership, ClaimOfARealChildProcess) {
  SleepingChild child;
  auto host = start_host();
  const Json live = answer_result(host.request("process_identity", Json::object({{"pid", child.pid()}})));
  EXPECT_EQ(answer_result(host.request("claim", live)), Json::object({{"owner", live}}));
  EXPECT_TRUE(answer_result(host.request("targets")).is_object());

  // Once the child is gone, owner-bound methods fail on the stale record.
  kill(child.pid(), SIGKILL);
  child.process.wait();
  EXPECT_EQ(answer_error(host.request("targets")), (AnswerError{"PROCESS_GONE", "Cannot verify process start identity"}));
}

TEST_F(ProcessOwnership, ClaimRefusesIdentitiesThatAreNotTheLiveProcess) {
  const AnswerError replaced{"TARGET_CHANGED", "Original process identity changed; never adopt a replacement PID"};
  struct Case {
    Json params;
    AnswerError expected;
  };
  const Case cases[] = {
      {Json::object({{"pid", editor}, {"process_start", editor_start}}),
       {"INVALID_ARGUMENT", "missing field `executable`"}},
      {Json::object({{"pid", "x"}, {"process_start", editor_start}, {"executable", kEditor}}),
       {"INVALID_ARGUMENT", "invalid type: string \"x\", expected i32"}},
      {identity(1, editor_start, kEditor), {"INVALID_ARGUMENT", "Valid application PID required"}},
      // Same pid, another start token: the pid now belongs to another process.
      {identity(editor, "1717000000000009", kEditor), replaced},
      {identity(editor, editor_start, "/usr/bin/other"), replaced},
      {identity(gone, "1717000000000003", kEditor), {"PROCESS_GONE", "Cannot verify process start identity"}},
  };
  auto host = start_host();
  for (const Case& c : cases) {
    EXPECT_EQ(answer_error(host.request("claim", c.params)), c.expected) << testing::PrintToString(c.params);
  }
  // Nothing was recorded by the refused claims.
  EXPECT_EQ(answer_error(host.request("targets")).code, "OWNER_REQUIRED");
}

TEST_F(ProcessOwnership, SecondHostIsRefusedUntilTheFirstEnds) {
  SleepingChild child;
  auto first = start_host();
  const Json live = answer_result(first.request("process_identity", Json::object({{"pid", child.pid()}})));
  ASSERT_EQ(answer_result(first.request("claim", live)), Json::object({{"owner", live}}));

  auto second = start_host();
  const AnswerError in_use{"APP_ENTITY_IN_USE", "Another native helper exclusively owns this exact process"};
  EXPECT_EQ(answer_error(second.request("claim", live)), in_use);
  // Still refused while the first host keeps running.
  EXPECT_EQ(answer_error(second.request("claim", live)), in_use);

  first.process().close_stdin();
  ASSERT_EQ(first.process().wait(), 0);
  EXPECT_EQ(answer_result(second.request("claim", live)), Json::object({{"owner", live}}));
}

TEST_F(ProcessOwnership, ReusedPidIsNeverAdopted) {
  auto host = start_host();
  const Json owner = identity(reused, "1717000000000006", kEditor);
  ASSERT_EQ(answer_result(host.request("claim", owner)), Json::object({{"owner", owner}}));
  const Json quit = host.request("terminate", Json::object({{"pid", reused}, {"process_start", "1717000000000006"}}));
  ASSERT_EQ(member(answer_result(quit), {"closed"}), Json(true))
      << testing::PrintToString(quit);

  // The pid lives on with a new start token; nothing treats it as the owner.
  const Json successor = answer_result(host.request("process_identity", Json::object({{"pid", reused}})));
  EXPECT_NE(member(successor, {"process_start"}).as_string(), "1717000000000006");
  const AnswerError replaced{"TARGET_CHANGED", "Original process identity changed; never adopt a replacement PID"};
  EXPECT_EQ(answer_error(host.request("claim", owner)), replaced);
  EXPECT_EQ(answer_error(host.request("targets")), replaced);
  EXPECT_EQ(answer_error(host.request("activate")), replaced);
  // The successor is another identity, which this service cannot take on.
  EXPECT_EQ(answer_error(host.request("claim", successor)).code, "OWNER_CONFLICT");
}

}  // namespace
}  // namespace halvix
