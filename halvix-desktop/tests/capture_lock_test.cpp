// The shared capture lock through the real binary: each host process captures at most once, holds the lock
// until it ends, and a second host waits for it in short steps for at most 5 s.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>

#include "platform/capture_lock_file.hpp"
#include "protocol/json_reader.hpp"
#include "support/interactive_host.hpp"
#include "support/temp_dir.hpp"

namespace halvix {
namespace {

using namespace std::chrono_literals;

// A host whose temporary directory (and so its capture lock) belongs to this test alone.
test::InteractiveHost capture_host(const test::TempDir& dir, const std::string& clock_scale = "1") {
  return test::InteractiveHost({"TMPDIR=" + dir.dir(), "HALVIX_SIM_DESKTOP=" + dir.path("desktop.json"),
                                "HALVIX_SIM_CLOCK_SCALE=" + clock_scale});
}

void send_capture_display(test::InteractiveHost& host) {
  host.process().write_line(R"({"id":"waiting","method":"capture_display","params":{}})");
}

// The error code of the next answer line ("" for a success), or "no answer" when none came in time.
std::string next_code(test::InteractiveHost& host, std::chrono::milliseconds limit = 60s) {
  std::optional<std::string> line = host.process().read_line(limit);
  if (!line) return "no answer";
  auto answer = parse_json(*line);
  return answer ? test::answer_error(*answer).code : "unreadable answer";
}

class CaptureLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(dir_.path("desktop.json")) << R"({"displays": [{"id": 1, "bounds": [0, 0, 1440, 900]}]})";
  }
  std::string lock_path() const { return dir_.dir() + "/halvix-" + std::to_string(geteuid()) + "/halvix-screen-capture.lock"; }

  test::TempDir dir_;
};

TEST_F(CaptureLockTest, ASecondCaptureInTheSameHostIsRefused) {
  auto host = capture_host(dir_);
  EXPECT_EQ(test::answer_error(host.request("capture_display")), test::AnswerError{});
  EXPECT_EQ(test::answer_error(host.request("capture_display")),
            (test::AnswerError{"CAPTURE_HELPER_REQUIRED", "Display capture requires a fresh unowned one-shot helper"}));

  // The lock is held until the host ends, in a private directory of this user.
  int probe = open(lock_path().c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  EXPECT_NE(flock(probe, LOCK_EX | LOCK_NB), 0);
  struct stat status {};
  ASSERT_EQ(fstat(probe, &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  ASSERT_EQ(stat((dir_.dir() + "/halvix-" + std::to_string(geteuid())).c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0700u);
  host.process().close_stdin();
  EXPECT_EQ(host.process().wait(), 0);
  EXPECT_EQ(flock(probe, LOCK_EX | LOCK_NB), 0);
  close(probe);
}

TEST_F(CaptureLockTest, ASecondHostWaitsUntilTheFirstEnds) {
  auto first = capture_host(dir_);
  ASSERT_EQ(test::answer_error(first.request("capture_display")), test::AnswerError{});

  auto second = capture_host(dir_, "0.5");  // its 5 s limit lasts 10 s here
  send_capture_display(second);
  // Still waiting a while later: the first host holds the lock until it ends.
  EXPECT_EQ(next_code(second, 1500ms), "no answer");
  first.process().close_stdin();
  ASSERT_EQ(first.process().wait(), 0);
  EXPECT_EQ(next_code(second), "");
}

TEST_F(CaptureLockTest, ASecondHostGivesUpAfterFiveSeconds) {
  // Another program (the recorder, say) holds the lock the whole time.
  ASSERT_EQ(setenv("TMPDIR", dir_.dir().c_str(), 1), 0);
  plat::CaptureLockFile holder = plat::open_capture_lock_file();
  unsetenv("TMPDIR");
  ASSERT_TRUE(holder.ok()) << holder.failure;
  ASSERT_EQ(flock(holder.fd, LOCK_EX | LOCK_NB), 0);

  auto host = capture_host(dir_, "20");  // 5 s of host time pass in a quarter of a second
  const test::AnswerError timeout{"OBSERVATION_TIMEOUT", "Another ScreenCaptureKit capture helper is still draining"};
  EXPECT_EQ(test::answer_error(host.request("capture_display")), timeout);
  // The failed wait took no lock, so the host may try again, and succeeds once the lock is free.
  EXPECT_EQ(test::answer_error(host.request("capture_display")), timeout);
  close(holder.fd);
  EXPECT_EQ(test::answer_error(host.request("capture_display")), test::AnswerError{});
}

TEST_F(CaptureLockTest, UnsafeLockPlacesAreRefused) {
  const std::string private_dir = dir_.dir() + "/halvix-" + std::to_string(geteuid());
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::string message;
  };
  const Case cases[] = {
      {"lock file is a symbolic link",
       [&] {
         mkdir(private_dir.c_str(), 0700);
         symlink(dir_.path("elsewhere").c_str(), lock_path().c_str());
       },
       "Too many levels of symbolic links (os error 40)"},
      {"lock file readable by others",
       [&] {
         mkdir(private_dir.c_str(), 0700);
         close(open(lock_path().c_str(), O_CREAT | O_WRONLY, 0600));
         chmod(lock_path().c_str(), 0644);
       },
       "Capture lock must be a private regular file"},
      {"directory open to others",
       [&] {
         mkdir(private_dir.c_str(), 0700);
         chmod(private_dir.c_str(), 0755);
       },
       "Temporary directory must be private, owned and not a symlink"},
      {"directory is a symbolic link",
       [&] {
         mkdir(dir_.path("real").c_str(), 0700);
         symlink(dir_.path("real").c_str(), private_dir.c_str());
       },
       "Temporary directory must be private, owned and not a symlink"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(private_dir);
    std::filesystem::remove_all(dir_.path("real"));
    c.prepare();
    auto host = capture_host(dir_);
    EXPECT_EQ(test::answer_error(host.request("capture_display")),
              (test::AnswerError{"CAPTURE_COORDINATOR_FAILED", c.message}));
    // Nothing was locked, so the same host may try again once the place is mended.
    std::filesystem::remove_all(private_dir);
    EXPECT_EQ(test::answer_error(host.request("capture_display")), test::AnswerError{});
    EXPECT_FALSE(std::filesystem::exists(dir_.path("elsewhere")));
  }
}

}  // namespace
}  // namespace halvix
