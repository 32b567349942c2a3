// The window shell's rules without widgets: window size, sandbox width, sidebar width, relay indicator,
// status line and readiness checks, and which account-service addresses may be opened.
#include <gtest/gtest.h>

#include "KitTestSupport.h"
#include "kit/core/FlightTheme.h"
#include "shell/core/AccountService.h"
#include "shell/core/ShellGeometry.h"
#include "shell/core/ShellTexts.h"

#include <cmath>
#include <limits>

namespace {

using namespace ShellGeometry;

TEST(ShellRules, WindowSizeFollowsTheVisibleFrameWithinItsBounds) {
  const struct {
    std::optional<QRectF> frame;
    QSizeF size;
  } cases[] = {
      {QRectF(0, 0, 1440, 900), {920, 760}},
      {QRectF(0, 25, 1024, 640), {920, 592}},
      {QRectF(0, 0, 800, 560), {800, 560}},
      {QRectF(0, 0, 3000, 2000), {920, 760}},
      {std::nullopt, {872, 752}},
  };
  for (const auto& c : cases) EXPECT_EQ(initialContentSize(c.frame), c.size) << (c.frame ? c.frame->width() : -1);
}

TEST(ShellRules, ShellWidthTakesOnlyAWholeFiniteNumberClampedTo700Through2000) {
  const struct {
    std::optional<QString> text;
    std::optional<double> width;
  } cases[] = {
      {QStringLiteral("2500"), 2000}, {QStringLiteral("500"), 700},     {QStringLiteral("1200.5"), 1200.5},
      {QStringLiteral("abc"), {}},    {QStringLiteral("inf"), {}},      {QStringLiteral("nan"), {}},
      {QStringLiteral("900px"), {}},  {QStringLiteral(" 900"), {}},     {QStringLiteral("900 "), {}},
      {QStringLiteral(""), {}},       {std::nullopt, {}},               {QStringLiteral("1e3"), 1000},
  };
  for (const auto& c : cases) EXPECT_EQ(shellWidthOverride(c.text), c.width) << c.text.value_or("<unset>").toStdString();
}

TEST(ShellRules, SidebarWidthsAndTheCollapseRule) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    std::optional<double> stored;
    double width;
  } stored[] = {{std::nullopt, 220}, {180, 200}, {260, 240}, {-5, 220}, {0, 220}, {nan, 220}, {inf, 220}, {230, 230}};
  for (const auto& c : stored) EXPECT_EQ(expandedSidebarWidth(c.stored), c.width);

  EXPECT_EQ(draggedSidebarWidth(270, false), 240);
  EXPECT_EQ(draggedSidebarWidth(150, false), 200);
  EXPECT_EQ(draggedSidebarWidth(230, true), std::nullopt);
  EXPECT_EQ(draggedSidebarWidth(nan, false), std::nullopt);

  EXPECT_TRUE(sidebarCollapsedFor(879, std::nullopt));
  EXPECT_FALSE(sidebarCollapsedFor(880, std::nullopt));
  EXPECT_TRUE(sidebarCollapsedFor(1400, true));
  EXPECT_FALSE(sidebarCollapsedFor(700, false));

  EXPECT_EQ(indicatorFrame(100), QRectF(0, 90, 2, 20));
  EXPECT_EQ(windowButtonCentre(0, 12), QPointF(20, 19));
  EXPECT_EQ(windowButtonCentre(2, 12), QPointF(60, 19));
}

TEST(ShellRules, RelayStatesHaveTheirTextAndDot) {
  const struct {
    FlightRelayState state;
    const char* label;
    DynColor dot;
  } cases[] = {
      {FlightRelayState::idle, "等待连接", FlightTheme::text3},
      {FlightRelayState::searching, "正在发现", FlightTheme::accent},
      {FlightRelayState::connected, "中继已连接", FlightTheme::ok},
      {FlightRelayState::reconnecting, "正在重连", FlightTheme::warn},
      {FlightRelayState::offline, "中继已关闭", FlightTheme::text3},
  };
  for (const auto& c : cases) {
    const RelayPresentation look = relayPresentation(c.state);
    EXPECT_EQ(look.label, QString::fromUtf8(c.label));
    EXPECT_EQ(look.dot, c.dot) << c.label;
  }
}

TEST(ShellRules, StatusLineJoinsTheMessagesThatAreNotEmpty) {
  EXPECT_EQ(composeStatusLine(QString(), QString()), QString());
  EXPECT_EQ(composeStatusLine(QStringLiteral("甲"), QString()), QStringLiteral("甲"));
  EXPECT_EQ(composeStatusLine(QString(), QStringLiteral("乙")), QStringLiteral("乙"));
  EXPECT_EQ(composeStatusLine(QStringLiteral("甲"), QStringLiteral("乙")), QStringLiteral("甲 · 乙"));
}

TEST(ShellRules, ReadinessNeedsBothPermissionTablesConsentAndTrueCapabilities) {
  ReadinessInputs ready;
  ready.applicationPermissions = {{"accessibility", true}, {"screenCapture", true}};
  ready.desktopPermissions = {{"accessibility", true}, {"screenCapture", true}};
  ready.documentsGranted = true;
  ready.desktopCapability = true;
  ready.commandsCapability = true;
  EXPECT_EQ(readinessChecks(ready), (ReadinessChecks{true, true, true, true, true}));

  const struct {
    const char* what;
    std::function<void(ReadinessInputs&)> change;
    ReadinessChecks checks;
  } cases[] = {
      {"desktop host lacks accessibility", [](auto& in) { in.desktopPermissions.remove("accessibility"); },
       {false, true, true, true, true}},
      {"launcher lacks screen recording", [](auto& in) { in.applicationPermissions["screenCapture"] = false; },
       {true, false, true, true, true}},
      {"documents unknown", [](auto& in) { in.documentsGranted.reset(); }, {true, true, false, true, true}},
      {"consent awaiting the user", [](auto& in) { in.desktopConsentStatus = QStringLiteral("awaiting_user"); },
       {true, true, true, false, true}},
      {"consent requested", [](auto& in) { in.desktopConsentStatus = QStringLiteral("requested"); },
       {true, true, true, false, true}},
      {"consent failed", [](auto& in) { in.desktopConsentStatus = QStringLiteral("failed"); }, {true, true, true, false, true}},
      {"consent pending", [](auto& in) { in.desktopConsentPending = true; }, {true, true, true, false, true}},
      {"consent granted", [](auto& in) { in.desktopConsentStatus = QStringLiteral("granted"); }, {true, true, true, true, true}},
      {"commands off", [](auto& in) { in.commandsCapability = false; }, {true, true, true, true, false}},
  };
  for (const auto& c : cases) {
    ReadinessInputs in = ready;
    c.change(in);
    EXPECT_EQ(readinessChecks(in), c.checks) << c.what;
  }
}

TEST(ShellRules, OnlyHttpsPagesOfTheAccountServiceMayBeOpened) {
  EnvScope origin("HALVIX_ACCOUNT_SERVICE_ORIGIN", std::nullopt);
  const QString host = AccountService::origin().host();
  ASSERT_FALSE(host.isEmpty());
  EXPECT_EQ(AccountService::consoleUrl(), QUrl(QStringLiteral("https://%1/dashboard").arg(host)));
  const struct {
    QString url;
    bool allowed;
  } cases[] = {
      {QStringLiteral("https://%1/dashboard").arg(host), true},
      {QStringLiteral("https://%1/account?tab=1").arg(host.toUpper()), true},
      {QStringLiteral("http://%1/dashboard").arg(host), false},
      {QStringLiteral("https://%1.evil.example/dashboard").arg(host), false},
      {QStringLiteral("https://evil.example/%1").arg(host), false},
      {QStringLiteral("https://user@%1/dashboard").arg(host), false},
      {QStringLiteral("https://%1:8443/dashboard").arg(host), false},
      {QStringLiteral("file:///etc/passwd"), false},
      {QStringLiteral("javascript:alert(1)"), false},
  };
  for (const auto& c : cases) EXPECT_EQ(AccountService::mayOpen(QUrl(c.url)), c.allowed) << c.url.toStdString();

  EnvScope local("HALVIX_ACCOUNT_SERVICE_ORIGIN", "https://accounts.example.test");
  EXPECT_EQ(AccountService::consoleUrl(), QUrl(QStringLiteral("https://accounts.example.test/dashboard")));
  EnvScope plain("HALVIX_ACCOUNT_SERVICE_ORIGIN", "http://accounts.example.test");
  EXPECT_EQ(AccountService::origin().host(), host);
}

}  // namespace
