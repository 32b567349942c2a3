// Which output lines carry halvix-cli's error code.
#include "shell/core/CliErrorLine.h"

#include <gtest/gtest.h>

TEST(CliErrorLine, FirstMatchingLineGivesTheCode) {
  struct Case {
    const char* what;
    QByteArray output;
    std::optional<QString> code;
  };
  const QByteArray code80 = "A" + QByteArray(79, '_');
  const std::vector<Case> cases = {
      {"at the start", "halvix: ALREADY_RUNNING: the backend runs\n", "ALREADY_RUNNING"},
      {"empty message, no newline", "halvix: X:", "X"},
      {"after other lines", "progress\nmore\nhalvix: APP_CONTROL_BUSY: busy", "APP_CONTROL_BUSY"},
      {"first of two", "halvix: ONE: a\nhalvix: TWO: b\n", "ONE"},
      {"after a non-matching candidate", "halvix: bad: x\nhalvix: GOOD_1: y\n", "GOOD_1"},
      {"80 characters", "halvix: " + code80 + ": x", QString::fromLatin1(code80)},
      {"after carriage return", "progress\rhalvix: CR_LINE: x", "CR_LINE"},
      {"after CR LF", "progress\r\nhalvix: CRLF_LINE: x", "CRLF_LINE"},
      {"after form feed", "a\fhalvix: FF_LINE: x", "FF_LINE"},
      {"after a Unicode line separator", "a\xE2\x80\xA8halvix: LS_LINE: x", "LS_LINE"},
      {"after next-line", "a\xC2\x85halvix: NEL_LINE: x", "NEL_LINE"},
      {"JSON around it", "{\"a\":1}\nhalvix: CODE_AFTER_JSON: x\n", "CODE_AFTER_JSON"},
      {"81 characters", "halvix: A" + QByteArray(80, 'B') + ": x", std::nullopt},
      {"preceded by a space", " halvix: SPACE: x", std::nullopt},
      {"in the middle of a line", "note: halvix: MIDDLE: x", std::nullopt},
      {"lower-case code", "halvix: lower: x", std::nullopt},
      {"code begins with a digit", "halvix: 9LIVES: x", std::nullopt},
      {"code begins with an underscore", "halvix: _X: x", std::nullopt},
      {"no colon after the code", "halvix: NO_COLON x", std::nullopt},
      {"hyphen inside the code", "halvix: BAD-CODE: x", std::nullopt},
      {"no space after the prefix", "halvix:NOSPACE: x", std::nullopt},
      {"prefix in other case", "Halvix: CASE: x", std::nullopt},
      {"tab is no line start", "a\thalvix: TAB: x", std::nullopt},
      {"empty output", "", std::nullopt},
      {"output that is not UTF-8", "\xFF\nhalvix: VALID_LINE: x", std::nullopt},
      {"byte order mark before the prefix", "\xEF\xBB\xBFhalvix: BOM: x", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(firstCliErrorCode(c.output), c.code);
    EXPECT_EQ(cliErrorCodeOrUpdateFailed(c.output), c.code.value_or("UPDATE_FAILED"));
  }
}
