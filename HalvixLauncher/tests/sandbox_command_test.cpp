// How the sandbox client's development server answers read as backend outcomes.
#include "shell/core/SandboxCommand.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

TEST(SandboxCommand, HttpStatusDecidesStatusAndCode) {
  const QJsonObject body{{"running", true}};
  struct Case {
    int httpStatus;
    std::optional<QJsonObject> reply;
    int status;
    const char* code;
  };
  const std::vector<Case> cases = {
      {200, body, 0, "SANDBOX_UNAVAILABLE"},  // the code of a success is not read
      {200, std::nullopt, 0, "SANDBOX_UNAVAILABLE"},
      {400, body, 1, "SANDBOX_UNSUPPORTED"},
      {401, std::nullopt, 1, "SANDBOX_UNAVAILABLE"},
      {500, body, 1, "SANDBOX_UNAVAILABLE"},
      {0, std::nullopt, 1, "SANDBOX_UNAVAILABLE"},
      {-1, std::nullopt, 1, "SANDBOX_UNAVAILABLE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.httpStatus);
    const CommandOutcome outcome = sandboxCommandOutcome(c.reply, c.httpStatus);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.reply, c.reply);
    EXPECT_EQ(outcome.code, c.code);
  }
}

TEST(SandboxCommand, RequestCarriesTheArgumentsAsTheyAre) {
  const QStringList arguments{"app-control", "--action", "status", "", "含空格 和\"引号\""};
  const QJsonDocument body = QJsonDocument::fromJson(sandboxCommandRequestBody(arguments));
  ASSERT_TRUE(body.isObject());
  EXPECT_EQ(body.object().keys(), QStringList{"arguments"});
  EXPECT_EQ(body.object().value("arguments").toVariant().toStringList(), arguments);
}
