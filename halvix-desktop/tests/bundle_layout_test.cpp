// The build lays out one application bundle holding both programs, the icon and Info.plist.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

TEST(BundleLayout, HoldsBothProgramsIconAndInfoPlist) {
  const fs::path contents = HALVIX_BUNDLE_CONTENTS;
  for (const char* program : {"MacOS/halvix-desktop", "MacOS/HalvixLauncher"}) {
    const auto status = fs::status(contents / program);
    EXPECT_TRUE(fs::is_regular_file(status)) << program;
    EXPECT_NE(status.permissions() & fs::perms::owner_exec, fs::perms::none) << program;
  }
  std::ifstream icon(contents / "Resources/Halvix.icns", std::ios::binary);
  char magic[4] = {};
  icon.read(magic, 4);
  EXPECT_EQ(std::string(magic, 4), "icns");

  std::ifstream plist_file(contents / "Info.plist");
  std::stringstream plist;
  plist << plist_file.rdbuf();
  for (const char* key : {"<key>CFBundleIdentifier</key>", "<key>CFBundleName</key>",
                          "<string>Halvix</string>", "<key>CFBundleShortVersionString</key>"}) {
    EXPECT_NE(plist.str().find(key), std::string::npos) << key;
  }
}
