// The ownership lock directory and file must be private to the user, through the real halvix-desktop.
// Each case runs with a /tmp of its own (a fresh tmpfs in a private mount namespace), so breaking the lock
// directory never disturbs other hosts on this machine.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "protocol/json_writer.hpp"
#include "support/interactive_host.hpp"
#include "support/sim_desktop.hpp"

namespace halvix {
namespace {

using test::AnswerError;
using test::answer_error;
using test::answer_result;

constexpr uid_t kStranger = 12345;
const std::string kEditor = "/Applications/Scratchpad.app/Contents/MacOS/Scratchpad";
const std::string kStart = "1717000000000001";

// Mount namespaces need privileges a developer's account may lack; CI runs as root.
bool enter_private_mount_namespace() {
  static const bool entered = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return entered;
}

// A fresh, empty /tmp for the duration of one case, and TMPDIR inside it: a TMPDIR under the old /tmp is hidden
// by the mount.
class PrivateTmp {
 public:
  explicit PrivateTmp(const char* options = "mode=1777") {
    mounted_ = mount("tmpfs", "/tmp", "tmpfs", 0, options) == 0;
    if (const char* tmpdir = std::getenv("TMPDIR")) outer_tmpdir_ = tmpdir;
    if (mounted_) setenv("TMPDIR", "/tmp", 1);
  }
  ~PrivateTmp() {
    if (!mounted_) return;
    umount2("/tmp", MNT_DETACH);
    outer_tmpdir_ ? setenv("TMPDIR", outer_tmpdir_->c_str(), 1) : unsetenv("TMPDIR");
  }
  bool mounted() const { return mounted_; }

 private:
  bool mounted_ = false;
  std::optional<std::string> outer_tmpdir_;
};

const std::string kDirectory = "/tmp/halvix-native-entities-" + std::to_string(geteuid());

void must(bool done, const std::string& what) {
  if (!done) throw std::runtime_error(what + " failed");
}

std::string lock_path(std::int32_t pid) { return kDirectory + "/" + std::to_string(pid) + "-" + kStart + ".lock"; }

class OwnershipLockRefusal : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fresh /tmp would hide a build tree that lies under /tmp (a CI clone may), and with it the host binary.
    if (std::string_view(HALVIX_BINARY_DIR).starts_with("/tmp/")) GTEST_SKIP() << "the build tree lies under /tmp";
    if (!enter_private_mount_namespace()) GTEST_SKIP() << "needs a private mount namespace (run as root)";
  }

  const std::int32_t editor = test::unique_sim_pid(0);

  Json owner() const {
    return Json::object({{"executable", kEditor}, {"pid", editor}, {"process_start", kStart}});
  }

  std::string description() const {
    return to_compact_json(Json::object(
        {{"processes", Json::array({Json::object({{"pid", editor}, {"start", kStart}, {"executable", kEditor}})})}}));
  }

  // Claims the editor in a host started inside the current /tmp.
  Json claim() const {
    test::SimDesktopFile desktop(description());
    test::InteractiveHost host({desktop.environment()});
    return host.request("claim", owner());
  }
};

TEST_F(OwnershipLockRefusal, UnsafeDirectoryOrFileIsRefused) {
  const AnswerError unsafe_directory{"OWNER_LOCK_UNAVAILABLE", "Ownership directory must be private, owned and not a symlink"};
  const AnswerError unopenable_file{"OWNER_LOCK_UNAVAILABLE", "Cannot open private native ownership lock"};
  const AnswerError unsafe_file{"OWNER_LOCK_UNAVAILABLE", "Unsafe native ownership lock"};
  auto private_directory = [] { must(mkdir(kDirectory.c_str(), 0700) == 0, "mkdir"); };
  struct Case {
    const char* name;
    std::function<void(std::int32_t pid)> prepare;
    AnswerError expected;
  };
  const Case cases[] = {
      {"directory open to others",
       [](std::int32_t) {
         must(mkdir(kDirectory.c_str(), 0700) == 0 && chmod(kDirectory.c_str(), 0755) == 0, "open directory");
       },
       unsafe_directory},
      {"directory open to the group",
       [](std::int32_t) {
         must(mkdir(kDirectory.c_str(), 0700) == 0 && chmod(kDirectory.c_str(), 0710) == 0, "group directory");
       },
       unsafe_directory},
      {"directory of another user",
       [](std::int32_t) {
         must(mkdir(kDirectory.c_str(), 0700) == 0 && chown(kDirectory.c_str(), kStranger, kStranger) == 0,
              "foreign directory");
       },
       unsafe_directory},
      {"symbolic link to a private directory",
       [](std::int32_t) {
         must(mkdir("/tmp/elsewhere", 0700) == 0 && symlink("/tmp/elsewhere", kDirectory.c_str()) == 0, "link");
       },
       unsafe_directory},
      {"regular file in place of the directory",
       [](std::int32_t) { must(close(open(kDirectory.c_str(), O_CREAT | O_WRONLY, 0600)) == 0, "file"); },
       unsafe_directory},
      {"lock file is a symbolic link",
       [&](std::int32_t pid) {
         private_directory();
         must(close(open("/tmp/target", O_CREAT | O_WRONLY, 0600)) == 0, "target");
         must(symlink("/tmp/target", lock_path(pid).c_str()) == 0, "lock link");
       },
       unopenable_file},
      {"lock file is a directory",
       [&](std::int32_t pid) {
         private_directory();
         must(mkdir(lock_path(pid).c_str(), 0700) == 0, "lock directory");
       },
       unopenable_file},
      {"lock file readable by others",
       [&](std::int32_t pid) {
         private_directory();
         must(close(open(lock_path(pid).c_str(), O_CREAT | O_WRONLY, 0600)) == 0, "lock file");
         must(chmod(lock_path(pid).c_str(), 0644) == 0, "chmod");
       },
       unsafe_file},
      {"lock file of another user",
       [&](std::int32_t pid) {
         private_directory();
         must(close(open(lock_path(pid).c_str(), O_CREAT | O_WRONLY, 0600)) == 0, "lock file");
         must(chown(lock_path(pid).c_str(), kStranger, kStranger) == 0, "chown");
       },
       unsafe_file},
      {"lock file is a named pipe",
       [&](std::int32_t pid) {
         private_directory();
         must(mkfifo(lock_path(pid).c_str(), 0600) == 0, "fifo");
       },
       unsafe_file},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrivateTmp tmp;
    ASSERT_TRUE(tmp.mounted());
    c.prepare(editor);
    EXPECT_EQ(answer_error(claim()), c.expected);
  }
}

TEST_F(OwnershipLockRefusal, DirectoryThatCannotBeCreatedIsRefused) {
  PrivateTmp tmp;
  ASSERT_TRUE(tmp.mounted());
  test::SimDesktopFile desktop(description());
  ASSERT_EQ(mount(nullptr, "/tmp", nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  test::InteractiveHost host({desktop.environment()});
  EXPECT_EQ(answer_error(host.request("claim", owner())),
            (AnswerError{"OWNER_LOCK_UNAVAILABLE", "Cannot create private native ownership directory"}));
}

TEST_F(OwnershipLockRefusal, FreshDirectoryAndFileArePrivate) {
  PrivateTmp tmp;
  ASSERT_TRUE(tmp.mounted());
  ASSERT_EQ(answer_result(claim()), Json::object({{"owner", owner()}}));
  struct stat status {};
  ASSERT_EQ(lstat(kDirectory.c_str(), &status), 0);
  EXPECT_TRUE(S_ISDIR(status.st_mode));
  EXPECT_EQ(status.st_mode & 07777, 0700u);
  ASSERT_EQ(lstat(lock_path(editor).c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  // The file stays behind when the host has ended, and a later host locks it again.
  EXPECT_EQ(answer_result(claim()), Json::object({{"owner", owner()}}));
}

}  // namespace
}  // namespace halvix
