// The sandbox client's backend commands, end to end: the launcher with the real flight home area posts them
// to the fake relay's development server through the page's relay client.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>

#include "KitTestSupport.h"
#include "home/FlightHomeController.h"
#include "shell/HalvixLauncher.h"
#include "support/RecordingAreas.h"
#include "support/RelayFixture.h"

using namespace testing_support;

namespace {

struct Outcome {
  int status = -2;
  std::optional<QJsonObject> reply;
  QString code;
};

class SandboxRunCli : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ensureApplication(); }

  std::unique_ptr<HalvixLauncher> launch(LauncherRig& rig) {
    LauncherEnvironment environment = rig.environment(sandboxFlavour(), QRectF(0, 0, 1440, 900));
    environment.areas.flightHome = [](LauncherHost& host) { return std::make_unique<FlightHomeController>(host); };
    auto launcher = std::make_unique<HalvixLauncher>(std::move(environment));
    launcher->applicationDidFinishLaunching();
    QCoreApplication::processEvents();
    return launcher;
  }

  static Outcome run(HalvixLauncher& launcher, const QStringList& arguments, bool wait = true) {
    auto outcome = std::make_shared<Outcome>();
    launcher.runCLI(arguments, [outcome](std::int32_t status, const std::optional<CliReply>& reply, const QString& code) {
      outcome->status = status;
      outcome->reply = reply;
      outcome->code = code;
    });
    if (wait) EXPECT_TRUE(runUntil([&] { return outcome->status != -2; }));
    return *outcome;
  }
};

TEST_F(SandboxRunCli, TheDevelopmentServerAnswersBecomeCommandOutcomes) {
  FakeRelay relay(QJsonObject{
      {"dev_commands", QJsonArray{QJsonObject{{"argv", QJsonArray{"pairing-account"}},
                                              {"answers", QJsonArray{answerJson(QJsonObject{{"state", "PAIRED"}})}}},
                                  QJsonObject{{"argv", QJsonArray{"status"}}, {"answers", QJsonArray{answerStatus(503)}}}}}});
  CredentialFiles files;
  files.writeConfig(QStringLiteral("ws://127.0.0.1:%1/x").arg(relay.port()));
  LauncherRig rig;
  auto launcher = launch(rig);

  const Outcome paired = run(*launcher, {"pairing-account"});
  EXPECT_EQ(paired.status, 0);
  EXPECT_EQ(paired.reply, QJsonObject({{"state", "PAIRED"}}));
  const Outcome unsupported = run(*launcher, {"pairing-code", "--new"});
  EXPECT_EQ(unsupported.status, 1);
  EXPECT_EQ(unsupported.code, "SANDBOX_UNSUPPORTED");
  const Outcome failing = run(*launcher, {"status"});
  EXPECT_EQ(failing.status, 1);
  EXPECT_EQ(failing.code, "SANDBOX_UNAVAILABLE");
  bool logged = false;
  for (const QJsonObject& request : relay.requests("/__dev/command")) {
    const QJsonObject body = QJsonDocument::fromJson(request.value("body").toString().toUtf8()).object();
    if (body == QJsonObject{{"arguments", QJsonArray{"pairing-code", "--new"}}}) logged = true;
  }
  EXPECT_TRUE(logged) << "the fake logs the arguments as sent";
}

TEST_F(SandboxRunCli, WithoutACredentialTheAnswerComesAtOnce) {
  CredentialFiles files;  // no config: no credential
  LauncherRig rig;
  auto launcher = launch(rig);
  const Outcome outcome = run(*launcher, {"pairing-account"}, false);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.code, "SANDBOX_UNAVAILABLE");
  EXPECT_FALSE(outcome.reply);
}

}  // namespace
