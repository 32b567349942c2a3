// The development-environment rows: the iOS, Android and Xcode status tables, the hint, and the inventory
// read's reuse, coalescing and watchdog stepped by hand.
#include <gtest/gtest.h>
#include "support/QtPrinting.h"

#include "settings/core/MobileStatusReader.h"
#include "support/FakeCheckScheduler.h"

#include <QJsonDocument>

using testing_support::FakeCheckScheduler;

namespace {

QJsonObject json(const char* text) { return QJsonDocument::fromJson(text).object(); }

const QMap<QString, bool> kAllViewing{{"xcode", true}, {"ios", true}, {"android", true}};

MobileRenderInputs inputsFor(const char* inventory) {
  MobileRenderInputs in;
  in.status = MobileStatus::read(json(inventory));
  in.viewerEnabled = kAllViewing;
  return in;
}

}  // namespace

TEST(MobileStatusLook, IOSTable) {
  struct Case {
    const char* inventory;
    const char* status;
  } cases[] = {
      {R"({})", "待确认"},
      {R"({"ios":{"inventoryAvailable":true}})", "未找到 Xcode"},
      {R"({"ios":{"xcodeVersion":"16.2","inventoryAvailable":"yes"}})", "版本待确认"},
      {R"({"ios":{"xcodeVersion":"16.2","inventoryAvailable":true,"devices":[{"id":"a"}]}})", "无可用版本"},
      {R"({"ios":{"xcodeVersion":"16.2","inventoryAvailable":true,"availableIOSVersions":["18.2"]}})", "无可用设备"},
      {R"({"ios":{"xcodeVersion":"16.2","inventoryAvailable":true,"availableIOSVersions":["18.2"],
          "devices":[{"state":"Booted"},{"state":"Shutdown"},{"state":"Booted"}]}})", "运行中 2"},
      {R"({"ios":{"xcodeVersion":"16.2","inventoryAvailable":true,"availableIOSVersions":["18.2"],
          "devices":[{"state":"Shutdown"},{"state":"Shutdown"},7]}})", "已发现 2 台"},
  };
  for (const Case& c : cases) EXPECT_EQ(iosRowLook(inputsFor(c.inventory)).status, QString::fromUtf8(c.status)) << c.inventory;

  MobileRenderInputs in = inputsFor(cases[5].inventory);
  EXPECT_TRUE(iosRowLook(in).confirmed);
  in.viewerEnabled["ios"] = false;
  EXPECT_EQ(iosRowLook(in).status, "查看已暂停");
  EXPECT_FALSE(iosRowLook(in).confirmed);
}

TEST(MobileStatusLook, AndroidTable) {
  struct Case {
    const char* inventory;
    const char* status;
  } cases[] = {
      {R"({"android":{"adb":"true"}})", "未找到 ADB"},
      {R"({"android":{"adb":true}})", "未找到 CLI"},
      {R"({"android":{"adb":true,"androidCli":true}})", "未找到模拟器"},
      {R"({"android":{"adb":true,"androidCli":true,"emulator":true}})", "设备待确认"},
      {R"({"android":{"adb":true,"androidCli":true,"emulator":true,"avds":[]}})", "未发现设备"},
      {R"({"android":{"adb":true,"androidCli":true,"emulator":true,"avds":["P"],"runningEmulators":[{"state":"device"}]}})",
       "运行中 1"},
      {R"({"android":{"adb":true,"androidCli":true,"emulator":true,"avds":["P"]}})", "运行状态待确认"},
      {R"({"android":{"adb":true,"androidCli":true,"emulator":true,"avds":["P"],"runningEmulators":[{"state":"offline"}]}})",
       "设备离线"},
      {R"({"android":{"adb":true,"androidCli":true,"emulator":true,"avds":["P","Q"],"runningEmulators":[]}})", "已发现 2 台"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(androidRowLook(inputsFor(c.inventory)).status, QString::fromUtf8(c.status)) << c.inventory;
}

TEST(MobileStatusLook, XcodeTableAndAccessibility) {
  MobileRenderInputs in = inputsFor(R"({"ios":{"xcodeVersion":"Xcode 16.2","xcodeBridge":true}})");
  EXPECT_EQ(xcodeRowLook(in).status, "已发现 · 待验证");
  EXPECT_EQ(xcodeRowLook(in).accessibilityHelp, "Xcode 16.2 · 代理与项目授权需单独验证");
  in.xcodePermissionRequested = true;
  EXPECT_EQ(xcodeRowLook(in).status, "授权待验证");
  in.requestingXcodePermission = true;
  EXPECT_EQ(xcodeRowLook(in).status, "请求中…");
  EXPECT_EQ(xcodeRowLook(in).accessibilityLabel, "Xcode：请求中… · 查看详情与唤醒…");
  EXPECT_EQ(xcodeRowLook(inputsFor(R"({"ios":{"xcodeVersion":"16"}})")).status, "未找到桥接");
  EXPECT_EQ(xcodeRowLook(inputsFor(R"({"ios":{"xcodeVersion":16}})")).accessibilityHelp, "查看 Xcode 版本和代理授权");
}

TEST(MobileStatusLook, RecheckingWatchdogAndHintSentences) {
  MobileRenderInputs in = inputsFor(R"({"ios":{"availableIOSVersions":["17.5","18.2"]},"android":{}})");
  EXPECT_EQ(mobileHint(in), "Xcode 可用 iOS 版本：17.5、18.2。状态查看不代表后台已获授权；关闭查看不会关闭应用、设备或现有任务。");
  in.checking = true;
  EXPECT_TRUE(mobileHint(in).startsWith("正在重新检查 iOS 与 Android 环境，列表显示上次结果。"));
  EXPECT_TRUE(iosRowLook(in).accessibilityLabel.contains("（上次检查，正在复查）"));
  in.checkTimedOut = true;
  EXPECT_EQ(androidRowLook(in).status, "检查未结束");
  EXPECT_FALSE(iosRowLook(in).accessibilityLabel.contains("正在复查"));
  EXPECT_TRUE(mobileHint(in).startsWith("本次环境检查尚未结束。"));

  MobileRenderInputs empty;
  empty.viewerEnabled = kAllViewing;
  empty.pairingAccountState = "UNPAIRED";
  EXPECT_EQ(mobileHint(empty), "iOS 版本未确认。此 Mac 尚未配对，远程任务不可用。状态查看不代表后台已获授权；关闭查看不会关闭应用、设备或现有任务。");
  empty.pairingAccountState = "ACCOUNT_INACTIVE";
  EXPECT_TRUE(mobileHint(empty).contains("。配对账户不可用。状态查看"));
  empty.checking = true;
  EXPECT_EQ(iosRowLook(empty).status, "正在检查…");
  EXPECT_FALSE(iosRowLook(empty).accessibilityLabel.contains("正在复查"));
}

TEST(MobileStatusLook, EmulatorVersionAndTooltips) {
  EXPECT_EQ(emulatorVersionText(QStringLiteral("Android emulator version 35.2.10.0 (build_id 12414864) (CL:N/A)")),
            "模拟器 35.2.10.0");
  EXPECT_EQ(emulatorVersionText(std::nullopt), "模拟器版本待确认");
  const MobileRenderInputs in = inputsFor(
      R"J({"ios":{"devices":[{"state":"Shutdown"},{"name":"iPhone 16","state":"Booted","version":"18.2"}]},
          "android":{"avds":["P","Q"],"emulatorVersion":"Android emulator version 35.2.10.0 (build_id 1)"}})J");
  EXPECT_EQ(iosRowLook(in).toolTip, "iPhone 16 · iOS 18.2");
  EXPECT_EQ(androidRowLook(in).toolTip, "2 台设备 · 模拟器 35.2.10.0");
  EXPECT_EQ(iosRowLook(inputsFor(R"({"ios":{"devices":[{"state":"Shutdown"}]}})")).toolTip, "1 台设备 · 点击查看版本与唤醒");
}

namespace {

struct ReaderHarness {
  using Completion = std::function<void(std::int32_t, const std::optional<CliReply>&, const QString&)>;
  FakeCheckScheduler scheduler;
  std::vector<Completion> reads;
  bool updating = false;
  double clock = 1000;
  std::unique_ptr<MobileStatusReader> reader;

  ReaderHarness() {
    MobileStatusReaderView view;
    view.run = [this](const QStringList& arguments, Completion completion) {
      EXPECT_EQ(arguments, QStringList{"mobile-status"});
      reads.push_back(std::move(completion));
    };
    view.updating = [this] { return updating; };
    view.now = [this] { return clock; };
    reader = std::make_unique<MobileStatusReader>(scheduler, std::move(view));
  }
};

}  // namespace

TEST(MobileStatusRead, ASuccessfulReadIsReusedFor300SecondsAFailedOneNot) {
  ReaderHarness h;
  h.reader->refresh(false);
  h.reads.back()(0, json(R"({"ios":{}})"), {});
  h.clock += 299;
  h.reader->refresh(false);
  EXPECT_EQ(h.reads.size(), 1u) << "reused";
  h.reader->refresh(true);
  EXPECT_EQ(h.reads.size(), 2u) << "forced";
  h.reads.back()(1, std::nullopt, "UPDATE_FAILED");
  EXPECT_FALSE(h.reader->mobileStatus.has_value());
  h.reader->refresh(false);
  EXPECT_EQ(h.reads.size(), 3u) << "a failed read is not reused";
  h.reads.back()(0, std::nullopt, {});  // exit 0 but not JSON: a read without inventory
  EXPECT_FALSE(h.reader->mobileStatus.has_value());
  h.clock += 10;
  h.reader->refresh(false);
  EXPECT_EQ(h.reads.size(), 3u) << "still counts for the reuse";
  h.clock += 300;
  h.updating = true;
  h.reader->refresh(false);
  EXPECT_EQ(h.reads.size(), 3u) << "nothing while the launcher is busy";
}

TEST(MobileStatusRead, ForcedRechecksDuringAReadGiveOneMoreAndTheWatchdogOnlyMarks) {
  ReaderHarness h;
  h.reader->refresh(false);
  h.reader->refresh(true);
  h.reader->refresh(true);
  h.reader->refresh(false);
  EXPECT_EQ(h.reads.size(), 1u);
  h.scheduler.advance(12.5);
  EXPECT_TRUE(h.reader->checkTimedOut);
  EXPECT_TRUE(h.reader->checking);
  h.reads.back()(0, json(R"({"android":{}})"), {});
  EXPECT_TRUE(h.reader->mobileStatus && h.reader->mobileStatus->android) << "the late reply is applied";
  ASSERT_EQ(h.reads.size(), 2u) << "exactly one repeat";
  h.reads.back()(0, json(R"({})"), {});
  EXPECT_EQ(h.reads.size(), 2u);
}
