// A receipt reaches its final name only complete: through a pending sibling and a hard link that never
// replaces an existing file.
#include "desktop_receipt/durable_receipt_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "support/remote_signal.hpp"
#include "support/temp_dir.hpp"

namespace halvix {
namespace {

namespace fs = std::filesystem;

using test::read_file;
using test::write_file;

TEST(DurableReceiptFile, PendingNameReplacesTheExtension) {
  EXPECT_EQ(pending_receipt_path("/r/desktop-terminal-ab.json"), "/r/desktop-terminal-ab.pending");
  EXPECT_EQ(pending_receipt_path("/r.d/receipt"), "/r.d/receipt.pending");
  EXPECT_EQ(pending_receipt_path("/r/a.b.json"), "/r/a.b.pending");
}

TEST(DurableReceiptFile, WritesExactBytesUnderTheFinalNameAndLeavesNoPendingFile) {
  test::TempDir root;
  const std::string path = root.path("desktop-terminal-x.json");
  EXPECT_FALSE(write_receipt_file_durably(path, "{\"a\":1}").has_value());
  EXPECT_EQ(read_file(path), "{\"a\":1}");
  EXPECT_FALSE(fs::exists(pending_receipt_path(path)));
  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_EQ(status.st_nlink, 1u);
}

TEST(DurableReceiptFile, NeverReplacesAnExistingReceiptNorReusesALeftoverPendingFile) {
  test::TempDir root;
  const std::string path = root.path("desktop-terminal-x.json");

  write_file(path, "earlier");
  EXPECT_TRUE(write_receipt_file_durably(path, "later").has_value());
  EXPECT_EQ(read_file(path), "earlier");
  EXPECT_EQ(read_file(pending_receipt_path(path)), "later") << "the pending file stays after a failed link";

  fs::remove(path);
  EXPECT_TRUE(write_receipt_file_durably(path, "again").has_value());
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(read_file(pending_receipt_path(path)), "later");
}

TEST(DurableReceiptFile, MissingDirectoryIsAnOperatingSystemError) {
  test::TempDir root;
  const auto failure = write_receipt_file_durably(root.path("absent/desktop-terminal-x.json"), "{}");
  ASSERT_TRUE(failure.has_value());
  EXPECT_NE(failure->text.find("(os error"), std::string::npos);
}

}  // namespace
}  // namespace halvix
