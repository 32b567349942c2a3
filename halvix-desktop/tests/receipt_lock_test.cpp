// The receipt directory and its lock: only a private directory and a private regular lock file are used, and
// only one process at a time holds the lock.
#include "desktop_receipt/receipt_lock.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_dir.hpp"

namespace halvix {
namespace {

std::string error_text(const std::variant<ReceiptLock, ReceiptError>& result) {
  return std::holds_alternative<ReceiptError>(result) ? std::get<ReceiptError>(result).text : "locked";
}

TEST(ReceiptDirectory, OnlyAnExistingPrivateDirectoryOfThisUserIsAccepted) {
  test::TempDir root;
  const uid_t someone_else = geteuid() == 0 ? 65534 : geteuid() + 1;
  struct Case {
    const char* name;
    std::function<void(const std::string&)> prepare;
    std::string expected;  // "" = accepted, "os" = an operating-system text
  };
  const Case cases[] = {
      {"private", [](const std::string& p) { mkdir(p.c_str(), 0700); }, ""},
      {"mode 0755", [](const std::string& p) { mkdir(p.c_str(), 0755); chmod(p.c_str(), 0755); },
       "DESKTOP_RECEIPT_INVALID"},
      {"group readable", [](const std::string& p) { mkdir(p.c_str(), 0740); chmod(p.c_str(), 0740); },
       "DESKTOP_RECEIPT_INVALID"},
      {"symbolic link to a private directory",
       [&](const std::string& p) {
         mkdir(root.path("real").c_str(), 0700);
         ASSERT_EQ(symlink(root.path("real").c_str(), p.c_str()), 0);
       },
       "DESKTOP_RECEIPT_INVALID"},
      {"a regular file", [](const std::string& p) { close(open(p.c_str(), O_CREAT | O_WRONLY, 0600)); },
       "DESKTOP_RECEIPT_INVALID"},
      {"missing", [](const std::string&) {}, "os"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = root.path("case" + std::to_string(index++));
    c.prepare(dir);
    const auto failure = check_receipt_directory(dir);
    if (c.expected.empty()) {
      EXPECT_FALSE(failure.has_value());
    } else if (c.expected == "os") {
      ASSERT_TRUE(failure.has_value());
      EXPECT_NE(failure->text.find("(os error"), std::string::npos) << failure->text;
    } else {
      ASSERT_TRUE(failure.has_value());
      EXPECT_EQ(failure->text, c.expected);
    }
  }
  if (geteuid() == 0) {
    const std::string foreign = root.path("foreign");
    mkdir(foreign.c_str(), 0700);
    ASSERT_EQ(chown(foreign.c_str(), someone_else, someone_else), 0);
    const auto failure = check_receipt_directory(foreign);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->text, "DESKTOP_RECEIPT_INVALID");
  }
}

TEST(ReceiptLock, CreatesAPrivateLockFileAndRefusesUnsafeOnes) {
  test::TempDir root;
  const std::string lock_path = root.path(kReceiptLockFileName);

  {
    auto result = lock_receipt_directory(root.dir());
    ASSERT_EQ(error_text(result), "locked");
    struct stat status {};
    ASSERT_EQ(lstat(lock_path.c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0600u);
  }
  EXPECT_TRUE(std::filesystem::exists(lock_path)) << "the lock file is never removed";

  chmod(lock_path.c_str(), 0644);
  EXPECT_EQ(error_text(lock_receipt_directory(root.dir())), "DESKTOP_RECEIPT_INVALID");

  unlink(lock_path.c_str());
  const std::string elsewhere = root.path("elsewhere");
  close(open(elsewhere.c_str(), O_CREAT | O_WRONLY, 0600));
  ASSERT_EQ(symlink(elsewhere.c_str(), lock_path.c_str()), 0);
  EXPECT_NE(error_text(lock_receipt_directory(root.dir())).find("(os error"), std::string::npos);
}

TEST(ReceiptLock, SecondHolderIsBusyUntilTheFirstReleasesAndTheFileIsReused) {
  test::TempDir root;
  auto first = lock_receipt_directory(root.dir());
  ASSERT_EQ(error_text(first), "locked");
  EXPECT_EQ(error_text(lock_receipt_directory(root.dir())), "DESKTOP_BUSY");

  struct stat before {};
  ASSERT_EQ(stat(root.path(kReceiptLockFileName).c_str(), &before), 0);
  std::get<ReceiptLock>(first).release();
  auto second = lock_receipt_directory(root.dir());
  EXPECT_EQ(error_text(second), "locked");
  struct stat after {};
  ASSERT_EQ(stat(root.path(kReceiptLockFileName).c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);
}

}  // namespace
}  // namespace halvix
