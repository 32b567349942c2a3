// What the permission section says for a state: the sixteen hint rows and their precedence, readiness, the rows
// and switches, and what a capability reply means.
#include <gtest/gtest.h>
#include "support/QtPrinting.h"

#include "settings/core/CapabilitySwitching.h"
#include "settings/core/PermissionTexts.h"

namespace {

const PermissionMap kGranted{{"accessibility", true}, {"screenCapture", true}};

// Everything granted and on, background running, nothing running: hint row 13, 5/5.
PermissionSnapshot allGood() {
  PermissionSnapshot s;
  s.applicationPermissions = kGranted;
  s.desktopPermissions = kGranted;
  s.documentsGranted = true;
  s.desktopCapability = true;
  s.commandsCapability = true;
  s.backgroundState = "running";
  return s;
}

}  // namespace

TEST(PermissionHint, EveryRowAndItsPrecedence) {
  const struct {
    const char* name;
    std::function<void(PermissionSnapshot&)> change;
    int row;
  } cases[] = {
      {"all passed, running", [](PermissionSnapshot&) {}, 13},
      {"all passed, other background", [](PermissionSnapshot& s) { s.backgroundState.reset(); }, 14},
      {"commands unknown still passes", [](PermissionSnapshot& s) { s.commandsCapability.reset(); }, 13},
      {"timeout beats busy", [](PermissionSnapshot& s) { s.checkingDocuments = s.toolPrivacyCheckTimedOut = true; }, 1},
      {"busy, nothing known",
       [](PermissionSnapshot& s) {
         s = PermissionSnapshot{};
         s.checkingApplicationPermissions = true;
       },
       2},
      {"busy with earlier results", [](PermissionSnapshot& s) { s.checkingToolPrivacy = true; }, 3},
      {"operation pending beats stopped",
       [](PermissionSnapshot& s) {
         s.backgroundOperationPending = true;
         s.backgroundState = "stopped";
       },
       4},
      {"stopped", [](PermissionSnapshot& s) { s.backgroundState = "stopped"; }, 5},
      {"a host key unknown", [](PermissionSnapshot& s) { s.desktopPermissions.remove("screenCapture"); }, 6},
      {"documents unknown", [](PermissionSnapshot& s) { s.documentsGranted.reset(); }, 6},
      {"launcher granted, host denied screen", [](PermissionSnapshot& s) { s.desktopPermissions["screenCapture"] = false; }, 7},
      {"background denies accessibility",
       [](PermissionSnapshot& s) { s.backgroundPermissions = QJsonObject{{"accessibility", false}}; }, 8},
      {"background denies documents",
       [](PermissionSnapshot& s) { s.backgroundPermissions = QJsonObject{{"documents", false}}; }, 8},
      {"background value not a Boolean is ignored",
       [](PermissionSnapshot& s) { s.backgroundPermissions = QJsonObject{{"accessibility", "false"}}; }, 13},
      {"desktop off", [](PermissionSnapshot& s) { s.desktopCapability = false; }, 9},
      {"consent failed", [](PermissionSnapshot& s) { s.desktopConsentStatus = "failed"; }, 10},
      {"consent awaiting user", [](PermissionSnapshot& s) { s.desktopConsentStatus = "awaiting_user"; }, 11},
      {"consent pending", [](PermissionSnapshot& s) { s.desktopConsentPending = true; }, 11},
      {"commands off", [](PermissionSnapshot& s) { s.commandsCapability = false; }, 12},
      {"commands off, desktop unknown",
       [](PermissionSnapshot& s) {
         s.commandsCapability = false;
         s.desktopCapability.reset();
       },
       12},
      {"launcher denied, settings visited",
       [](PermissionSnapshot& s) {
         s.applicationPermissions["accessibility"] = false;
         s.permissionSettingsVisited = true;
       },
       15},
      {"launcher denied", [](PermissionSnapshot& s) { s.applicationPermissions["accessibility"] = false; }, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PermissionSnapshot s = allGood();
    c.change(s);
    EXPECT_EQ(permissionHintRow(s), c.row);
  }
  EXPECT_EQ(permissionHintText(7), "App 已获授权，但桌面辅助进程的权限尚未通过；请按系统提示处理并复查。");
  EXPECT_EQ(permissionHintText(16),
            "系统权限开关会打开 macOS 设置；请在那里确认更改，返回后重新检查。系统可能要求重新打开，详见“生效说明”。");
}

TEST(PermissionReadiness, ItemsTitleAndCount) {
  Readiness all = readiness(allGood());
  EXPECT_TRUE(all.complete());
  EXPECT_EQ(all.count, "5/5");
  EXPECT_EQ(all.title, "当前检查通过");
  EXPECT_EQ(all.meterLabel, "当前检查通过 5 项，共 5 项");

  PermissionSnapshot hostDenied = allGood();
  hostDenied.desktopPermissions["screenCapture"] = false;
  const Readiness denied = readiness(hostDenied);
  EXPECT_FALSE(denied.items[1]);
  EXPECT_TRUE(denied.items[0]);
  EXPECT_EQ(denied.count, "4/5");

  PermissionSnapshot waiting = allGood();
  waiting.desktopConsentStatus = "awaiting_user";
  EXPECT_FALSE(readiness(waiting).items[3]);

  PermissionSnapshot rechecking = allGood();
  rechecking.checkingBackground = true;
  EXPECT_EQ(readiness(rechecking).title, "最近检查通过 · 复查中");
  PermissionSnapshot first;
  first.checkingPermissions = true;
  EXPECT_EQ(readiness(first).title, "正在检查权限");
  EXPECT_EQ(readiness(first).count, "0/5");
}

TEST(PermissionRows, StatusLabelsAndRecheckSuffix) {
  const struct {
    PermissionRowKind kind;
    TriState value;
    bool pending, running;
    const char* status;
    const char* label;
    bool confirmed;
  } cases[] = {
      {PermissionRowKind::accessibility, true, true, true, "已开启", "辅助功能：已开启（上次检查，正在复查） · 前往设置…", true},
      {PermissionRowKind::accessibility, std::nullopt, true, true, "正在检查…", "辅助功能：正在检查… · 前往设置…", false},
      {PermissionRowKind::screenCapture, false, false, false, "未开启", "屏幕录制（共享屏幕）：未开启 · 前往设置…", false},
      {PermissionRowKind::screenCapture, std::nullopt, false, false, "待确认", "屏幕录制（共享屏幕）：待确认 · 前往设置…", false},
      {PermissionRowKind::documents, false, false, false, "未授权", "文稿目录：未授权 · 点击授权…", false},
      {PermissionRowKind::documents, true, false, false, "已授权", "文稿目录：已授权 · 前往设置…", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const RowLook look = permissionRowLook(c.kind, c.value, c.pending, c.running);
    EXPECT_EQ(look.status, c.status);
    EXPECT_EQ(look.accessibilityLabel, c.label);
    EXPECT_EQ(look.confirmed, c.confirmed);
  }
  EXPECT_EQ(toggleValueText(std::nullopt), "状态待确认");
}

TEST(PermissionRows, CapabilityTable) {
  const struct {
    Capability capability;
    TriState value;
    std::function<void(PermissionSnapshot&)> change;
    const char* label;
    bool confirmed, switchEnabled;
  } cases[] = {
      {Capability::desktop, std::nullopt,
       [](PermissionSnapshot& s) { s.checkingBackground = s.backgroundCheckTimedOut = true; },
       "桌面控制：检查未结束 · 重新检查…", false, false},
      {Capability::desktop, std::nullopt, [](PermissionSnapshot& s) { s.checkingBackground = true; },
       "桌面控制：正在检查… · 重新检查…", false, false},
      {Capability::commands, std::nullopt, [](PermissionSnapshot&) {}, "命令执行：待确认 · 重新检查…", false, false},
      {Capability::desktop, true, [](PermissionSnapshot& s) { s.desktopConsentStatus = "failed"; },
       "桌面控制：授权失败 · 查看状态…", false, true},
      {Capability::desktop, true, [](PermissionSnapshot& s) { s.desktopConsentStatus = "requested"; },
       "桌面控制：待系统确认 · 查看状态…", false, true},
      {Capability::commands, true, [](PermissionSnapshot& s) { s.desktopConsentStatus = "failed"; },
       "命令执行：已开启 · 查看状态…", true, true},
      {Capability::desktop, true, [](PermissionSnapshot& s) { s.checkingBackground = true; },
       "桌面控制：已开启（上次检查，正在复查） · 查看状态…", true, false},
      {Capability::commands, false, [](PermissionSnapshot&) {}, "命令执行：未开启 · 点击开启…", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    PermissionSnapshot s;
    c.change(s);
    const CapabilityLook look = capabilityLook(c.capability, c.value, s, false);
    EXPECT_EQ(look.accessibilityLabel, c.label);
    EXPECT_EQ(look.confirmed, c.confirmed);
    EXPECT_EQ(look.switchEnabled, c.switchEnabled);
  }
  EXPECT_FALSE(capabilityLook(Capability::desktop, true, PermissionSnapshot{}, /*updating=*/true).switchEnabled);
}

TEST(CapabilityReplies, WhatEachReplyMeans) {
  const auto json = [](std::initializer_list<QPair<QString, QJsonValue>> members) {
    QJsonObject object;
    for (const auto& member : members) object.insert(member.first, member.second);
    return std::optional<QJsonObject>(object);
  };
  const struct {
    const char* name;
    Capability capability;
    bool enable;
    std::int32_t status;
    std::optional<QJsonObject> reply;
    TriState newValue;
    const char* statusText;
    const char* error;
    bool checks;
  } cases[] = {
      {"enabled", Capability::desktop, true, 0, json({{"desktopEnabled", true}}), true,
       "桌面控制已开启；后台已按需重启，正在复查权限。", nullptr, true},
      {"already enabled", Capability::commands, true, 0, json({{"commandsEnabled", true}, {"alreadyEnabled", true}}),
       true, "命令执行已开启；后台未重启，正在复查权限。", nullptr, true},
      {"true as text", Capability::desktop, true, 0, json({{"desktopEnabled", "true"}}), std::nullopt, nullptr,
       "APP_CONTROL_UNCONFIRMED", false},
      {"key missing", Capability::desktop, true, 0, json({}), std::nullopt, nullptr, "APP_CONTROL_UNCONFIRMED", false},
      {"no reply", Capability::commands, true, 0, std::nullopt, std::nullopt, nullptr, "APP_CONTROL_UNCONFIRMED", false},
      {"busy", Capability::desktop, true, 1, std::nullopt, std::nullopt, nullptr, "APP_CONTROL_BUSY", true},
      {"disabled", Capability::desktop, false, 0, json({{"desktopEnabled", false}}), false,
       "桌面控制已关闭；正在复查后台状态。", nullptr, true},
      {"already disabled", Capability::commands, false, 0,
       json({{"commandsEnabled", false}, {"alreadyDisabled", true}}), false, "命令执行已设置关闭；正在复查后台状态。",
       nullptr, true},
      {"disable answered true", Capability::desktop, false, 0, json({{"desktopEnabled", true}}), std::nullopt, nullptr,
       "APP_CONTROL_UNCONFIRMED", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CapabilitySwitchResult result =
        capabilitySwitchResult(c.capability, c.enable, c.status, c.reply, c.status ? "APP_CONTROL_BUSY" : "");
    EXPECT_EQ(result.newValue, c.newValue);
    EXPECT_EQ(result.statusText.value_or(QString()), QString(c.statusText ? c.statusText : ""));
    EXPECT_EQ(result.errorCode.value_or(QString()), QString(c.error ? c.error : ""));
    EXPECT_EQ(result.runChecks, c.checks);
  }
  EXPECT_EQ(capabilitySwitchArguments(Capability::commands, false),
            (QStringList{"app-control", "--action", "disable-commands"}));
}
