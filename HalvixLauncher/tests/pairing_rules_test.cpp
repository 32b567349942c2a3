// The pairing rules without widgets: what a "pairing-account" reply means, the account label, the code as
// shown, its lifetime and countdown, the poll interval, which addresses and backend values are ever used,
// and what a cancellation's status concludes.
#include <gtest/gtest.h>
#include "support/QtPrinting.h"

#include <QJsonDocument>

#include "relay/core/PairingRules.h"
#include "shell/core/AccountService.h"

using namespace PairingRules;

namespace {

std::optional<QJsonObject> object(const char* json) {
  if (!json) return std::nullopt;
  return QJsonDocument::fromJson(QByteArray(json)).object();
}

TEST(PairingRules, AccountRepliesGiveStateSwitchChoiceAndDashboard) {
  const struct {
    const char* what;
    int exitStatus;
    const char* reply;
    const char* code;
    const char* state;
    bool canSwitch;
    std::optional<QString> dashboard;
  } cases[] = {
      {"unpaired", 0, R"({"status":"UNPAIRED"})", "", kUnpaired, false, {}},
      {"unpaired with a previous account", 0, R"({"status":"UNPAIRED","canSwitchAccount":true})", "", kUnpaired, true, {}},
      {"switch flag of the wrong type", 0, R"({"status":"UNPAIRED","canSwitchAccount":"yes"})", "", kUnpaired, false, {}},
      {"logout pending", 0, R"({"status":"UNPAIRED","logoutPending":true,"canSwitchAccount":true})", "", kLogoutPending,
       false, {}},
      {"logoutPending only counts when unpaired", 0, R"({"status":"PAIRED","logoutPending":true})", "", kPaired, false, {}},
      {"paired never switches", 0, R"({"status":"PAIRED","canSwitchAccount":true,"dashboardUrl":"https://c.example/d"})",
       "", kPaired, false, QStringLiteral("https://c.example/d")},
      {"inactive", 0, R"({"status":"ACCOUNT_INACTIVE"})", "", kAccountInactive, false, {}},
      {"unknown status is kept", 0, R"({"status":"SOMETHING_NEW"})", "", "SOMETHING_NEW", false, {}},
      {"status not a text", 0, R"({"status":3})", "", kUnconfirmed, false, {}},
      {"no object", 0, nullptr, "", kUnconfirmed, false, {}},
      {"no pairing configuration", 2, nullptr, "ENOENT", kUnpaired, false, {}},
      {"killed or failing backend", 1, nullptr, "UPDATE_FAILED", kUnconfirmed, false, {}},
      {"failure ignores the object's status", 1, R"({"status":"PAIRED"})", "X", kUnconfirmed, false, {}},
      {"dashboard that is a file", 0, R"({"status":"PAIRED","dashboardUrl":"file:///etc/passwd"})", "", kPaired, false, {}},
      {"dashboard that is script", 0, R"({"status":"PAIRED","dashboardUrl":"javascript:document.write"})", "", kPaired, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const AccountReading reading = readAccountReply(c.exitStatus, object(c.reply), QString::fromLatin1(c.code), false);
    EXPECT_EQ(reading.state, QString::fromLatin1(c.state));
    EXPECT_EQ(reading.canSwitchAccount, c.canSwitch);
    EXPECT_EQ(reading.dashboardUrl ? std::optional<QString>(reading.dashboardUrl->toString()) : std::nullopt, c.dashboard);
  }
}

TEST(PairingRules, TheAccountLabelJoinsTrimmedNameAndEmailElseNamesTheId) {
  const struct {
    const char* account;
    const char* label;
  } cases[] = {
      {R"({"displayName":"  Lin Wei \n","email":" lin@example.com "})", "Lin Wei · lin@example.com"},
      {R"({"displayName":"","email":"lin@example.com"})", "lin@example.com"},
      {R"({"displayName":"Lin","email":7})", "Lin"},
      {R"({"displayName":" ","email":"","id":" a-17 "})", "账户  a-17 "},
      {R"({})", "账户 "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(accountLabel(*object(c.account)), QString::fromUtf8(c.label)) << c.account;
  }
  EXPECT_EQ(readAccountReply(0, object(R"({"status":"PAIRED"})"), {}, false).accountLabel, QStringLiteral("账户 "));
  EXPECT_EQ(plainButtonTitle(QStringLiteral("R&D <b>x</b>")), QStringLiteral("R&&D <b>x</b>"));
}

TEST(PairingRules, CodeLifetimeCountdownAndPollInterval) {
  EXPECT_EQ(displayedCode(QStringLiteral("ABCDEF")), QStringLiteral("ABC DEF"));
  EXPECT_EQ(displayedCode(QStringLiteral("ABCDEFG")), QStringLiteral("ABC DEFG"));
  EXPECT_EQ(displayedCode(QStringLiteral("A")), QStringLiteral(" A"));

  const struct {
    const char* reply;
    double lifetime;
  } lifetimes[] = {{R"({"expiresInSeconds":0})", 1},      {R"({"expiresInSeconds":-5})", 1},
                   {R"({"expiresInSeconds":5000})", 600}, {R"({})", 600},
                   {R"({"expiresInSeconds":"30"})", 600}, {R"({"expiresInSeconds":30})", 30}};
  for (const auto& c : lifetimes) EXPECT_EQ(lifetime(*object(c.reply)), c.lifetime) << c.reply;

  const double now = 1000;
  EXPECT_EQ(countdownText(std::nullopt, now), QStringLiteral("只能输入一次"));
  EXPECT_EQ(countdownText(now + 599.9, now), QStringLiteral("剩余 09:59 · 只能输入一次"));
  EXPECT_EQ(countdownText(now + 61, now), QStringLiteral("剩余 01:01 · 只能输入一次"));
  EXPECT_EQ(countdownText(now + 1, now), QStringLiteral("剩余 00:01 · 只能输入一次"));
  EXPECT_EQ(countdownText(now + 0.5, now), QStringLiteral("已过期 · 请重新获取"));
  EXPECT_EQ(countdownText(now - 30, now), QStringLiteral("已过期 · 请重新获取"));

  EXPECT_EQ(pollIntervalTicks(0), 10);
  EXPECT_EQ(pollIntervalTicks(1), 20);
  EXPECT_EQ(pollIntervalTicks(2), 40);
  EXPECT_EQ(pollIntervalTicks(3), 60);
  EXPECT_EQ(pollIntervalTicks(9), 60);
}

TEST(PairingRules, OnlyAbsoluteHttpsAddressesWithAHostAreOpened) {
  const struct {
    const char* url;
    bool release, sandbox;
  } cases[] = {
      {"https://account.example/activate", true, true},
      {"https://account.example:8443/x?y=1", true, true},
      {"http://127.0.0.1:8787/activate", false, true},
      {"http://localhost:8787/activate", false, false},
      {"http://account.example/activate", false, false},
      {"file:///etc/passwd", false, false},
      {"javascript:document.write", false, false},
      {"https:///nohost", false, false},
      {"/activate", false, false},
      {"https://user:pw@account.example/", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(acceptedUrl(QString::fromLatin1(c.url), false).has_value(), c.release) << c.url;
    EXPECT_EQ(acceptedUrl(QString::fromLatin1(c.url), true).has_value(), c.sandbox) << c.url;
  }
  EXPECT_EQ(builtInActivationUrl().host(), AccountService::origin().host());
  EXPECT_EQ(builtInActivationUrl().path(), QStringLiteral("/activate"));
  EXPECT_EQ(activationAddressText(), AccountService::origin().host() + QStringLiteral("/activate"));
}

TEST(PairingRules, ACodeReplyNeedsCodeAndAnIdThatCannotPassAsAnOption) {
  const QUrl builtIn = builtInActivationUrl();
  const struct {
    const char* what;
    int exitStatus;
    const char* reply;
    bool accepted;
    QUrl activate;
  } cases[] = {
      {"complete", 0, R"({"code":"ABCDEF","pairingId":"p1","activateUrl":"https://a.example/x"})", true,
       QUrl("https://a.example/x")},
      {"without an address", 0, R"({"code":"ABCDEF","pairingId":"p1"})", true, builtIn},
      {"script address", 0, R"({"code":"ABCDEF","pairingId":"p1","activateUrl":"javascript:document.write"})", true, builtIn},
      {"no code", 0, R"({"pairingId":"p1"})", false, {}},
      {"no id", 0, R"({"code":"ABCDEF"})", false, {}},
      {"id that is an option", 0, R"({"code":"ABCDEF","pairingId":"-x"})", false, {}},
      {"empty id", 0, R"({"code":"ABCDEF","pairingId":""})", false, {}},
      {"failed exit", 1, R"({"code":"ABCDEF","pairingId":"p1"})", false, {}},
      {"empty object", 0, R"({})", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto reply = readCodeReply(c.exitStatus, object(c.reply), false);
    ASSERT_EQ(reply.has_value(), c.accepted);
    if (reply) EXPECT_EQ(reply->activateUrl, c.activate);
  }
  EXPECT_FALSE(usableArgument(QStringLiteral("--config")));
  EXPECT_TRUE(usableArgument(QStringLiteral("/tmp/a b/config.json")));
}

TEST(PairingRules, ACancellationConcludesFromTheFinalStatus) {
  EXPECT_EQ(cancelOutcome(QStringLiteral("APPROVED")), CancelOutcome::approved);
  for (const char* gone : {"CANCELLED", "EXPIRED", "REJECTED"})
    EXPECT_EQ(cancelOutcome(QString::fromLatin1(gone)), CancelOutcome::gone) << gone;
  EXPECT_EQ(cancelOutcome(QStringLiteral("PENDING")), CancelOutcome::unknown);
  EXPECT_EQ(cancelOutcome(std::nullopt), CancelOutcome::unknown);
  EXPECT_EQ(replyStatus(0, object(R"({"status":"PENDING"})")), QStringLiteral("PENDING"));
  EXPECT_EQ(replyStatus(1, object(R"({"status":"PENDING"})")), std::nullopt);
  EXPECT_EQ(replyStatus(0, object(R"({})")), std::nullopt);
  EXPECT_EQ(replyStatus(0, object(R"({"status":true})")), std::nullopt);
}

}  // namespace
