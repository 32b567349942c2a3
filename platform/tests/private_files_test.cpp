// Private lock directories and files: only a directory and a regular file of this user, with no group or
// other permission bits and never reached through a symbolic link, are accepted.
#include "platform/private_files.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

class PrivateFilesTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return scratch_.path(name); }

  halvix::test::TempDir scratch_;
};

TEST_F(PrivateFilesTest, DirectoryChecks) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> prepare;
    plat::PrivateDirectoryFault fault;
    int error_number;
  };
  const uid_t someone_else = geteuid() == 0 ? 65534 : geteuid() + 1;
  const Case cases[] = {
      {"fresh", [](const std::string&) {}, plat::PrivateDirectoryFault::none, 0},
      {"existing private", [](const std::string& p) { mkdir(p.c_str(), 0700); },
       plat::PrivateDirectoryFault::none, 0},
      {"too open", [](const std::string& p) { mkdir(p.c_str(), 0700); chmod(p.c_str(), 0755); },
       plat::PrivateDirectoryFault::not_private, 0},
      {"group writable", [](const std::string& p) { mkdir(p.c_str(), 0700); chmod(p.c_str(), 0720); },
       plat::PrivateDirectoryFault::not_private, 0},
      {"symlink to a private directory",
       [this](const std::string& p) {
         mkdir(path("real").c_str(), 0700);
         symlink(path("real").c_str(), p.c_str());
       },
       plat::PrivateDirectoryFault::not_private, 0},
      {"a regular file", [](const std::string& p) { close(open(p.c_str(), O_CREAT | O_WRONLY, 0600)); },
       plat::PrivateDirectoryFault::not_private, 0},
      {"missing parent", nullptr, plat::PrivateDirectoryFault::cannot_create, ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string target = c.prepare ? path(std::string("dir-") + c.name) : path("missing/child");
    if (c.prepare) c.prepare(target);
    plat::PrivateDirectoryCheck check = plat::ensure_private_directory(target);
    EXPECT_EQ(check.fault, c.fault);
    EXPECT_EQ(check.error_number, c.error_number);
    if (c.fault == plat::PrivateDirectoryFault::none) {
      struct stat status {};
      ASSERT_EQ(lstat(target.c_str(), &status), 0);
      EXPECT_EQ(status.st_mode & 07777, 0700u);
    }
  }
  if (geteuid() == 0) {
    std::string foreign = path("foreign");
    ASSERT_EQ(mkdir(foreign.c_str(), 0700), 0);
    ASSERT_EQ(chown(foreign.c_str(), someone_else, static_cast<gid_t>(-1)), 0);
    EXPECT_EQ(plat::ensure_private_directory(foreign).fault, plat::PrivateDirectoryFault::not_private);
  }
}

TEST_F(PrivateFilesTest, LockFileChecks) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> prepare;
    plat::PrivateLockFault fault;
    int error_number;
  };
  const Case cases[] = {
      {"fresh", [](const std::string&) {}, plat::PrivateLockFault::none, 0},
      {"existing private with content",
       [](const std::string& p) {
         int fd = open(p.c_str(), O_CREAT | O_WRONLY, 0600);
         (void)!write(fd, "keep", 4);
         close(fd);
       },
       plat::PrivateLockFault::none, 0},
      {"too open",
       [](const std::string& p) { close(open(p.c_str(), O_CREAT | O_WRONLY, 0600)); chmod(p.c_str(), 0644); },
       plat::PrivateLockFault::not_private, 0},
      {"symlink", [this](const std::string& p) { symlink(path("elsewhere").c_str(), p.c_str()); },
       plat::PrivateLockFault::cannot_open, ELOOP},
      {"a directory", [](const std::string& p) { mkdir(p.c_str(), 0700); }, plat::PrivateLockFault::cannot_open,
       EISDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string target = path(std::string("lock-") + c.name);
    c.prepare(target);
    plat::PrivateLockFile lock = plat::open_private_lock_file(target);
    EXPECT_EQ(lock.fault, c.fault);
    EXPECT_EQ(lock.error_number, c.error_number);
    if (lock.ok()) {
      ASSERT_GE(lock.fd, 0);
      EXPECT_EQ(fcntl(lock.fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
      struct stat status {};
      ASSERT_EQ(fstat(lock.fd, &status), 0);
      EXPECT_EQ(status.st_mode & 07777, 0600u);
      close(lock.fd);
    } else {
      EXPECT_EQ(lock.fd, -1);
    }
  }
  // Opening never truncates what the file holds.
  EXPECT_EQ(fs::file_size(path("lock-existing private with content")), 4u);
  EXPECT_FALSE(fs::exists(path("elsewhere")));
}

TEST(UserTemporaryDirectory, FollowsAbsoluteTmpdirOnly) {
  const std::string suffix = "/halvix-" + std::to_string(geteuid());
  const char* saved = std::getenv("TMPDIR");
  std::string restore = saved ? saved : "";
  struct Case {
    const char* tmpdir;  // nullptr: unset
    std::string expected;
  };
  const Case cases[] = {
      {nullptr, "/tmp" + suffix},
      {"/var/tmp/", "/var/tmp" + suffix},
      {"/srv/scratch", "/srv/scratch" + suffix},
      {"relative/dir", "/tmp" + suffix},
      {"", "/tmp" + suffix},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tmpdir ? c.tmpdir : "(unset)");
    if (c.tmpdir) setenv("TMPDIR", c.tmpdir, 1); else unsetenv("TMPDIR");
    EXPECT_EQ(plat::user_temporary_directory(), c.expected);
  }
  if (saved) setenv("TMPDIR", restore.c_str(), 1); else unsetenv("TMPDIR");
}

TEST(OsErrorText, NamesTheErrorAndItsNumber) {
  EXPECT_EQ(plat::os_error_text(ELOOP), "Too many levels of symbolic links (os error 40)");
  EXPECT_EQ(plat::os_error_text(EACCES), "Permission denied (os error 13)");
}

}  // namespace
