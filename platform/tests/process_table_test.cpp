#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/sim/desktop.hpp"

namespace {

using plat::sim::Desktop;

// Start token computed independently: boot time plus the start ticks of /proc/<pid>/stat.
std::string expected_token(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream after(text.substr(text.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 22; ++i) after >> field;
  unsigned long long ticks = std::stoull(field);
  std::ifstream proc_stat("/proc/stat");
  long long btime = 0;
  for (std::string line; std::getline(proc_stat, line);) {
    if (line.rfind("btime ", 0) == 0) btime = std::stoll(line.substr(6));
  }
  long hz = sysconf(_SC_CLK_TCK);
  char token[64];
  std::snprintf(token, sizeof token, "%lld%06lld", btime + static_cast<long long>(ticks / hz),
                static_cast<long long>(ticks % hz) * 1000000 / hz);
  return token;
}

// A child that ends at once and is not reaped yet: a zombie.
pid_t make_zombie() {
  pid_t pid = fork();
  if (pid == 0) _exit(0);
  for (int i = 0; i < 500; ++i) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    if (text.find(") Z") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return pid;
}

TEST(ProcessTable, RealProcessesComeFromProc) {
  auto desktop = Desktop::from_json("{}");
  auto& table = desktop->processes();
  pid_t self = getpid();
  EXPECT_EQ(table.own_pid(), self);
  ASSERT_TRUE(table.start_time(self));
  EXPECT_EQ(table.start_time(self)->token(), expected_token(self));
  EXPECT_EQ(table.executable_path(self), std::filesystem::read_symlink("/proc/self/exe").string());
  EXPECT_EQ(table.signal_probe(self), 0);
  EXPECT_EQ(table.parent_pid(self), getppid());

  const auto epoch_seconds = [] {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  };
  const auto before_fork = epoch_seconds();
  pid_t child = fork();
  if (child == 0) {
    pause();
    _exit(0);
  }
  auto token = table.start_time(child)->token();
  EXPECT_EQ(token, expected_token(child));
  EXPECT_EQ(table.start_time(child)->token(), token) << "the token must not change between reads";
  // Seconds since the epoch, between the fork and now; the boot time it is counted from may be a few seconds off
  // the wall clock.
  const auto started = table.start_time(child)->seconds;
  EXPECT_GE(started, before_fork - 5);
  EXPECT_LE(started, epoch_seconds() + 5);
  EXPECT_EQ(table.parent_pid(child), self);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(table.start_time(child), std::nullopt);
  EXPECT_EQ(table.signal_probe(child), ESRCH);
}

TEST(ProcessTable, ZombieCountsAsGone) {
  auto desktop = Desktop::from_json("{}");
  auto& table = desktop->processes();
  pid_t zombie = make_zombie();
  ASSERT_EQ(kill(zombie, 0), 0) << "the kernel still has the zombie";
  EXPECT_EQ(table.start_time(zombie), std::nullopt);
  EXPECT_EQ(table.executable_path(zombie), std::nullopt);
  EXPECT_EQ(table.signal_probe(zombie), ESRCH);
  EXPECT_EQ(table.parent_pid(zombie), std::nullopt);
  waitpid(zombie, nullptr, 0);
}

TEST(ProcessTable, InvalidPidsAreGone) {
  auto desktop = Desktop::from_json("{}");
  for (int pid : {0, -1, 2147483647}) {
    EXPECT_EQ(desktop->processes().signal_probe(pid), ESRCH) << pid;
    EXPECT_EQ(desktop->processes().start_time(pid), std::nullopt) << pid;
  }
}

TEST(ProcessTable, ListedProcessesOverlayProc) {
  pid_t parent_of_test = getppid();
  // Listing a real pid (this test's parent) hides the real process behind the simulated one.
  auto desktop = Desktop::from_json(R"({"processes": [
      {"pid": 4194500, "start": "1700000000000042", "executable": "/Applications/A.app/Contents/MacOS/A", "ppid": 4194501},
      {"pid": 4194501, "start": "1700000000000043", "executable": "/x", "state": "zombie"},
      {"pid": 4194502, "start": "1700000000000044", "executable": "/x", "state": "gone"},
      {"pid": 4194503, "start": "1700000000000045", "executable": "/x", "startReadable": false},
      {"pid": 4194504, "start": "1700000000000046", "executable": "/x", "executableReadable": false},
      {"pid": )" + std::to_string(parent_of_test) + R"(, "start": "1600000000999999", "executable": "/sim/parent"}]})");
  auto& table = desktop->processes();
  struct Case {
    std::int32_t pid;
    const char* token;  // nullptr: unreadable
    const char* executable;
    int probe;
  } cases[] = {
      {4194500, "1700000000000042", "/Applications/A.app/Contents/MacOS/A", 0},
      {4194501, nullptr, nullptr, ESRCH},
      {4194502, nullptr, nullptr, ESRCH},
      {4194503, nullptr, "/x", 0},
      {4194504, "1700000000000046", nullptr, 0},
      {parent_of_test, "1600000000999999", "/sim/parent", 0},
  };
  for (const auto& c : cases) {
    auto start = table.start_time(c.pid);
    EXPECT_EQ(start ? start->token() : "", c.token ? c.token : "") << c.pid;
    auto exe = table.executable_path(c.pid);
    EXPECT_EQ(exe.value_or(""), c.executable ? c.executable : "") << c.pid;
    EXPECT_EQ(table.signal_probe(c.pid), c.probe) << c.pid;
  }
  EXPECT_EQ(table.parent_pid(4194500), 4194501);
  EXPECT_EQ(table.parent_pid(4194503), 1);
  EXPECT_EQ(table.parent_pid(4194501), std::nullopt);
}

TEST(ProcessStart, TokenPadsMicrosecondsToSixDigits) {
  EXPECT_EQ((plat::ProcessStart{1700000000, 5}.token()), "1700000000000005");
  EXPECT_EQ((plat::ProcessStart{1700000000, 999999}.token()), "1700000000999999");
  EXPECT_EQ((plat::ProcessStart{12, 0}.token()), "12000000");
}

}  // namespace
