// Identity reads against a process table that changes between two reads, which no real or simulated
// process does on cue: a process replaced while its identity is read must never be reported.
#include <cerrno>
#include <deque>

#include <gtest/gtest.h>

#include "macos/process/process_identity.hpp"
#include "platform/sim/desktop.hpp"

namespace halvix {
namespace {

// Answers start times and paths from scripts, one entry per read; everything else is the simulated desktop.
class ScriptedProcesses final : public plat::Platform, public plat::ProcessTable {
 public:
  std::deque<std::optional<plat::ProcessStart>> starts;
  std::optional<std::string> path;
  int probe = 0;

  std::int32_t own_pid() override { return desktop_->processes().own_pid(); }
  std::optional<plat::ProcessStart> start_time(std::int32_t) override {
    auto next = starts.front();
    if (starts.size() > 1) starts.pop_front();
    return next;
  }
  std::optional<std::string> executable_path(std::int32_t) override { return path; }
  int signal_probe(std::int32_t) override { return probe; }
  std::optional<std::int32_t> parent_pid(std::int32_t) override { return 1; }

  plat::ProcessTable& processes() override { return *this; }
  plat::Clock& clock() override { return desktop_->clock(); }
  plat::Accessibility& accessibility() override { return desktop_->accessibility(); }
  plat::WindowServer& window_server() override { return desktop_->window_server(); }
  plat::Displays& displays() override { return desktop_->displays(); }
  plat::ScreenCapture& screen_capture() override { return desktop_->screen_capture(); }
  plat::Events& events() override { return desktop_->events(); }
  plat::Pasteboard& pasteboard() override { return desktop_->pasteboard(); }
  plat::Permissions& permissions() override { return desktop_->permissions(); }
  plat::Workspace& workspace() override { return desktop_->workspace(); }
  plat::AppObject& app() override { return desktop_->app(); }
  plat::Notifier& notifier() override { return desktop_->notifier(); }
  bool class_available(std::string_view name) override { return desktop_->class_available(name); }

 private:
  std::shared_ptr<plat::sim::Desktop> desktop_ = plat::sim::Desktop::from_json("{}");
};

const plat::ProcessStart kFirst{1717000000, 1};
const plat::ProcessStart kSecond{1717000000, 2};

TEST(IdentityRead, ReportsOnlyAProcessThatStayedTheSameWhileRead) {
  struct Case {
    const char* name;
    std::deque<std::optional<plat::ProcessStart>> starts;
    std::optional<std::string> path;
    int probe;
    Expected<ProcessIdentity, ToolError> expected;
  };
  const auto error = [](std::string_view code, const char* message) {
    return Expected<ProcessIdentity, ToolError>(unexpected(ToolError{code, message}));
  };
  const Case cases[] = {
      {"steady", {kFirst}, "/bin/app", 0, ProcessIdentity{4242, "1717000000000001", "/bin/app"}},
      {"path cut at its first zero byte", {kFirst}, std::string("/bin/app\0tail", 13), 0,
       ProcessIdentity{4242, "1717000000000001", "/bin/app"}},
      {"replaced while the path was read", {kFirst, kSecond}, "/bin/app", 0,
       error(code::TARGET_CHANGED, "Process changed during identity read")},
      {"gone before the second read", {kFirst, std::nullopt}, "/bin/app", ESRCH,
       error(code::PROCESS_GONE, "Cannot verify process start identity")},
      {"start unreadable, process not ours to inspect", {std::nullopt}, "/bin/app", EPERM,
       error(code::PROCESS_IDENTITY_UNAVAILABLE, "Cannot verify process start identity")},
      {"path unreadable, process gone", {kFirst}, std::nullopt, ESRCH,
       error(code::PROCESS_GONE, "Cannot verify executable identity")},
      {"path empty, process alive", {kFirst}, "", 0,
       error(code::PROCESS_IDENTITY_UNAVAILABLE, "Cannot verify executable identity")},
      {"path not UTF-8", {kFirst}, "/bin/\xc3\x28", 0,
       error(code::PROCESS_IDENTITY_UNAVAILABLE, "Executable path is not valid UTF-8")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto table = std::make_shared<ScriptedProcesses>();
    table->starts = c.starts;
    table->path = c.path;
    table->probe = c.probe;
    plat::install(table);
    auto identity = read_process_identity(4242);
    ASSERT_EQ(identity.has_value(), c.expected.has_value());
    if (identity) {
      EXPECT_EQ(*identity, *c.expected);
    } else {
      EXPECT_EQ(identity.error(), c.expected.error());
    }
  }
}

}  // namespace
}  // namespace halvix
