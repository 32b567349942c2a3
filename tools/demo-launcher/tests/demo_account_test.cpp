// The demo's 退出本账号 and pairing again, done as a person does them in the launcher on a display (XTEST clicks on
// texts found on the screen): the logout takes the Mac's device credential away as the backend unpairs it, so
// from the moment the launcher has the logout's answer no request reaches the demo's relay with the credential,
// although 这台 Mac is on screen for a while and its relay client steps every second, and the title bar stops saying
// the relay is connected, already on 设置; a code approved on the pairing card over 设置 brings the credential back,
// and with it a snapshot and an events poll although 这台 Mac is out of sight, so the title bar says 中继已连接 there.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "DemoLogs.h"
#include "KitTestSupport.h"
#include "LauncherPlaces.h"
#include "Polling.h"
#include "TourActions.h"
#include "VirtualDisplay.h"
#include "XScreen.h"
#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/SystemColors.h"
#include "support/DemoOnDisplay.h"

namespace {

const QStringList kLogout{"app-control", "--action", "logout"};
const QStringList kAccountCheck{"pairing-account"};
const QStringList kPairingStatus{"pairing-status"};
const QString kTopologyPath = QStringLiteral("/api/desktop/topology");
const QString kEventsPath = QStringLiteral("/api/desktop/events");

QColor light(const DynColor& colour) { return toQColor(colour.resolve(Appearance::aqua)); }

class DemoAccount : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ensureApplication(); }  // the launcher's fonts, to find its texts

  void SetUp() override {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is missing (scripts/setup installs it)";
    ASSERT_TRUE(display.running() && screen.connected()) << "Xvfb did not start";
  }

  // The relay's state as the title bar's right end shows it.
  std::optional<QPoint> titleSays(const DemoOnDisplay& demo, const QString& text) {
    const QRect strip(demo.window.topLeft(), QSize(demo.window.width(), 38));
    return waitForText(screen, text, FlightTheme::mono(11, KitWeight::regular), light(FlightTheme::text2), strip);
  }

  // The first answered call from `from` on, begun at `notBefore` or later, that begins with `prefix` (and answers
  // `status`, when given).
  std::optional<BackendCall> answered(const DemoOnDisplay& demo, const QStringList& prefix, qsizetype from,
                                      const QString& status = {}, qint64 notBefore = 0) {
    std::optional<BackendCall> found;
    pollUntil([&] {
      const QList<BackendCall> calls =
          backendCalls(demo.out + QStringLiteral("/backend-scenario.json"), demo.backendLog());
      for (qsizetype i = from; i < calls.size() && !found; ++i) {
        const BackendCall& call = calls[i];
        if (call.answered && call.calledAt >= notBefore && call.arguments.mid(0, prefix.size()) == prefix &&
            (status.isEmpty() || (call.reply && call.reply->value("status").toString() == status)))
          found = call;
      }
      return found.has_value();
    });
    return found;
  }

  VirtualDisplay display;
  XScreen screen{display.name()};
};

TEST_F(DemoAccount, LoggingOutEndsTheRelaysTrafficAndPairingAgainBringsItBack) {
  QTemporaryDir folder;
  DemoOnDisplay demo(display.name(), folder.filePath(QStringLiteral("launcher")));
  ASSERT_TRUE(demo.waitUntilShown(screen)) << demo.problem;
  ASSERT_TRUE(titleSays(demo, QStringLiteral("中继已连接")));
  TourActions hands(screen, demo.window, demo.launcher, demo.backendLog(), demo.desktopLog());
  const QRect page = TourActions::pageArea.translated(demo.window.topLeft());

  // 设置 › 退出本账号 › 退出本账号.
  ASSERT_TRUE(hands.clickToChange(LauncherPlaces::settingsItem));
  ASSERT_TRUE(hands.scrollPage(LauncherPlaces::settingsScrollToEnd, LauncherPlaces::settingsStill));
  const auto logout =
      waitForButton(screen, QStringLiteral("退出本账号"), ActionButtonKind::danger, Appearance::aqua, page);
  ASSERT_TRUE(logout) << "no 退出本账号 on the settings page";
  screen.click(*logout);
  const auto confirm = waitForSheetButton(screen, demo.window, QStringLiteral("退出本账号"), ActionButtonKind::danger);
  ASSERT_TRUE(confirm) << "the logout asked nothing";
  const qsizetype before = loggedCallCount(demo.backendLog());
  screen.click(*confirm);
  const std::optional<BackendCall> loggedOut = answered(demo, kLogout, before);
  ASSERT_TRUE(loggedOut && loggedOut->answeredAt) << "the backend logged nothing out";
  // The launcher has the answer once it asks for the account again.
  const std::optional<BackendCall> accountCheck = answered(demo, kAccountCheck, before, {}, *loggedOut->answeredAt);
  ASSERT_TRUE(accountCheck);
  // Still on 设置, where the relay client takes no steps: the title bar already knows the credential is gone.
  EXPECT_TRUE(titleSays(demo, QStringLiteral("等待连接"))) << "after the logout the title bar tells of a relay connection";

  // On 这台 Mac (the sidebar marks it; the pairing card covers the page), its relay client steps every second
  // and finds no credential.
  ASSERT_TRUE(hands.clickToChange(LauncherPlaces::deviceItem, TourActions::sidebarArea));
  EXPECT_TRUE(titleSays(demo, QStringLiteral("等待连接"))) << "on 这台 Mac the title bar tells of a relay connection";

  // Back on 设置, where the relay client takes no steps; the card covers this page as well. Pairing again from it:
  // 重新获取, then 连接原账号; the code is approved on its second poll, 10 s later, with 设置 still shown.
  ASSERT_TRUE(hands.clickToChange(LauncherPlaces::settingsItem, TourActions::sidebarArea));
  const auto retry =
      waitForText(screen, QStringLiteral("重新获取"), kitFont(12, KitWeight::medium), light(FlightTheme::text1), page);
  ASSERT_TRUE(retry) << "no pairing card over 设置";
  screen.click(*retry);
  const auto previous =
      waitForSheetButton(screen, demo.window, QStringLiteral("连接原账号"), ActionButtonKind::primary);
  ASSERT_TRUE(previous) << "no account chooser";
  screen.click(*previous);
  const std::optional<BackendCall> approved = answered(demo, kPairingStatus, before, QStringLiteral("APPROVED"));
  ASSERT_TRUE(approved && approved->answeredAt) << "the code was not approved";

  // The card gone, 设置 shows how the pairing ended.
  EXPECT_TRUE(waitForText(screen, QStringLiteral("账号已配对，后台已启动。"), kitFont(12, KitWeight::regular),
                          light(SystemColors::secondaryLabel), page))
      << "设置 does not show the paired start";

  // Connected again with 设置 shown: a snapshot and an events poll with the credential, and the title bar says so.
  const auto askedSinceApproval = [&](const QString& path) {
    const QList<qint64> times = credentialedRequestTimes(demo.relayLog(), DemoOnDisplay::deviceToken, path);
    return !times.isEmpty() && times.last() > *approved->answeredAt;
  };
  ASSERT_TRUE(pollUntil([&] { return askedSinceApproval(kTopologyPath); })) << "no snapshot with the credential after the pairing";
  ASSERT_TRUE(pollUntil([&] { return askedSinceApproval(kEventsPath); })) << "no events poll with the credential after the pairing";
  EXPECT_TRUE(titleSays(demo, QStringLiteral("中继已连接"))) << "on 设置 the title bar does not tell of the relay again";

  // Between the launcher taking the logout's answer and the approval, no request carried the credential.
  QList<qint64> between;
  for (const qint64 at : credentialedRequestTimes(demo.relayLog(), DemoOnDisplay::deviceToken))
    if (at >= accountCheck->calledAt && at <= *approved->answeredAt) between << at;
  EXPECT_TRUE(between.isEmpty()) << between.size() << " requests with the credential while the Mac was unpaired, over "
                                 << (*approved->answeredAt - accountCheck->calledAt) << " ms";
}

}  // namespace
