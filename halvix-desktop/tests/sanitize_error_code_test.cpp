// Only well-formed codes leave the remote-desktop mode; every other text becomes DESKTOP_NATIVE_FAILED.
#include "remote_desktop/error_code.hpp"

#include <gtest/gtest.h>

namespace halvix {
namespace {

TEST(SanitizeErrorCode, KeepsCodesAndReplacesEverythingElse) {
  const std::string longest(80, 'A');
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"DESKTOP_MODE_INVALID", "DESKTOP_MODE_INVALID"},
      {"E2E_0", "E2E_0"},
      {longest, longest},
      {longest + "A", "DESKTOP_NATIVE_FAILED"},
      {"", "DESKTOP_NATIVE_FAILED"},
      {"Desktop_MODE", "DESKTOP_NATIVE_FAILED"},
      {"DESKTOP MODE", "DESKTOP_NATIVE_FAILED"},
      {"DESKTOP-MODE", "DESKTOP_NATIVE_FAILED"},
      {"No such file or directory (os error 2)", "DESKTOP_NATIVE_FAILED"},
      {std::string("CODE\0X", 6), "DESKTOP_NATIVE_FAILED"},
      {"C\xC3\x89", "DESKTOP_NATIVE_FAILED"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sanitize_error_code(c.text), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace halvix
