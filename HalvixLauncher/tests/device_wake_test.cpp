// Device wake and Xcode: what each wake decides, the Android tool's safety check on real files, the simulator
// application's candidates, the request folders, the dialog items, and the wake tool run for real.
#include <gtest/gtest.h>
#include "support/QtPrinting.h"

#include "settings/core/DeviceWakeRules.h"
#include "settings/core/WakeTool.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

QJsonObject json(const char* text) { return QJsonDocument::fromJson(text).object(); }
const QString kId = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF");

QString writeScript(const QTemporaryDir& dir, const QString& name, const QByteArray& body, mode_t mode) {
  const QString path = dir.filePath(name);
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write("#!/bin/sh\n" + body);
  file.close();
  ::chmod(QFile::encodeName(path).constData(), mode);
  return path;
}

}  // namespace

TEST(DeviceWake, IOSDecisions) {
  struct Case {
    QJsonObject device;
    WakeDecision::Kind kind;
    const char* hint;
  } cases[] = {
      {{{"id", kId}, {"state", "Booted"}}, WakeDecision::Kind::openSimulator, ""},
      {{{"id", kId}, {"state", "Shutdown"}}, WakeDecision::Kind::runTool, ""},
      {{{"id", kId}, {"state", "Creating"}}, WakeDecision::Kind::hint, "设备状态为 Creating，请等待后重新检查。"},
      {{{"id", "--help"}, {"state", "Shutdown"}}, WakeDecision::Kind::hint, "设备身份或状态待确认，请先重新检查。"},
      {{{"id", kId}, {"state", 1}}, WakeDecision::Kind::hint, "设备身份或状态待确认，请先重新检查。"},
  };
  for (const Case& c : cases) {
    const WakeDecision decision = iosWake(c.device, QStringLiteral("/test/xcrun"));
    EXPECT_EQ(decision.kind, c.kind) << c.hint;
    EXPECT_EQ(decision.hint, QString::fromUtf8(c.hint));
  }
  const WakeDecision boot = iosWake(cases[1].device, QStringLiteral("/test/xcrun"));
  EXPECT_EQ(boot.executable, "/test/xcrun");
  EXPECT_EQ(boot.arguments, (QStringList{"simctl", "boot", kId}));
}

TEST(DeviceWake, AndroidDecisions) {
  const auto safe = [](const QString&) { return true; };
  const auto android = [](const char* extra) {
    return std::optional(json((std::string(R"({"avds":["Pixel_8","-wipe-data"],"androidCliPath":"/sdk/android")") + extra +
                               "}")
                                  .c_str()));
  };
  WakeDecision start = androidWake(android(R"(,"runningEmulators":[])"), "Pixel_8", safe);
  EXPECT_EQ(start.kind, WakeDecision::Kind::runTool);
  EXPECT_EQ(start.executable, "/sdk/android");
  EXPECT_EQ(start.arguments, (QStringList{"emulator", "start", "Pixel_8"}));

  for (const char* running : {R"(,"runningEmulators":[{"state":"device"}])", ""}) {
    const WakeDecision studio = androidWake(android(running), "Pixel_8", safe);
    EXPECT_EQ(studio.kind, WakeDecision::Kind::openAndroidStudio) << running;
    EXPECT_EQ(studio.hint, wake_text::emulatorRunning);
  }
  struct Refused {
    std::optional<QJsonObject> android;
    const char* avd;
    bool toolSafe;
  } refused[] = {
      {android(R"(,"runningEmulators":[])"), "Pixel_9", true},
      {android(R"(,"runningEmulators":[])"), "-wipe-data", true},
      {android(R"(,"runningEmulators":[])"), "Pixel_8", false},
      {json(R"({"avds":["Pixel_8"],"androidCliPath":"sdk/android","runningEmulators":[]})"), "Pixel_8", true},
      {std::nullopt, "Pixel_8", true},
  };
  for (const Refused& r : refused) {
    const WakeDecision decision = androidWake(r.android, r.avd, [&r](const QString&) { return r.toolSafe; });
    EXPECT_EQ(decision.kind, WakeDecision::Kind::hint) << r.avd;
    EXPECT_EQ(decision.hint, "未找到 Android CLI 或所选设备，请先重新检查。");
  }
}

TEST(DeviceWake, OnlyAPrivateExecutableFileIsASafeTool) {
  QTemporaryDir dir;
  EXPECT_TRUE(safeToolFile(writeScript(dir, "ok", "exit 0\n", 0755)));
  EXPECT_FALSE(safeToolFile(writeScript(dir, "group-writable", "exit 0\n", 0775)));
  EXPECT_FALSE(safeToolFile(writeScript(dir, "world-writable", "exit 0\n", 0757)));
  EXPECT_FALSE(safeToolFile(writeScript(dir, "not-executable", "exit 0\n", 0644)));
  EXPECT_FALSE(safeToolFile(dir.path()));
  EXPECT_FALSE(safeToolFile(dir.filePath("missing")));
}

TEST(DeviceWake, SimulatorCandidatesAfterNormalising) {
  const auto ios = [](const char* directory) { return std::optional(QJsonObject{{"developerDirectory", directory}}); };
  EXPECT_EQ(xcodeApplicationCandidates(ios("/Applications/Xcode.app/Contents/Developer/"), true),
            (QStringList{"/Applications/Xcode.app/Contents/Applications/DeviceHub.app",
                         "/Applications/Xcode.app/Contents/Developer/Applications/Simulator.app"}));
  EXPECT_EQ(xcodeApplicationCandidates(ios("/Applications/Xcode.app/Contents/Developer"), false),
            (QStringList{"/Applications/Xcode.app"}));
  EXPECT_EQ(xcodeApplicationCandidates(ios("/A/Xcode.app/Contents/Developer/../Developer"), false),
            (QStringList{"/A/Xcode.app"}));
  EXPECT_FALSE(xcodeApplicationCandidates(ios("/Library/Developer/CommandLineTools"), true));
  EXPECT_FALSE(xcodeApplicationCandidates(ios("/A/Xcode.app/Contents/Developer/.."), true));
  EXPECT_FALSE(xcodeApplicationCandidates(ios("Xcode.app/Contents/Developer"), true));
  EXPECT_FALSE(xcodeApplicationCandidates(std::nullopt, true));
}

TEST(DeviceWake, DialogItemsAndMessages) {
  const MobileStatus status = MobileStatus::read(json(
      R"({"ios":{"devices":[{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","name":"iPhone 16","state":"Shutdown","version":"18.2"},{}]},
          "android":{"avds":["P","Q"],"avdVersions":{"P":"Android 15"},"emulatorVersion":"Android emulator version 35"}})"));
  const DeviceDialog ios = deviceDialog("ios", status);
  EXPECT_EQ(ios.items, (QStringList{"iPhone 16 · iOS 18.2 · Shutdown · C964FF", "iOS · iOS ? · 待确认 · 待确认"}));
  EXPECT_EQ(ios.message, "选择设备后唤醒；不会关闭其他模拟器。后台授权仍需实际任务验证。");
  const DeviceDialog android = deviceDialog("android", status);
  EXPECT_EQ(android.items, (QStringList{"P · Android 15", "Q · 版本待确认"}));
  EXPECT_EQ(android.message, "Android emulator version 35。选择设备后唤醒；不会关闭其他模拟器。");
  const MobileStatus badVersions =
      MobileStatus::read(json(R"({"android":{"avds":["P"],"avdVersions":{"P":"15","Q":1}}})"));
  EXPECT_EQ(deviceDialog("android", badVersions).items, QStringList{"P · 版本待确认"});
  EXPECT_TRUE(deviceDialog("ios", std::nullopt).items.isEmpty());
  EXPECT_EQ(deviceDialog("android", std::nullopt).message, "没有发现 Android 虚拟设备。请检查 SDK、模拟器及 AVD 配置。");
  EXPECT_EQ(xcodeDialogMessage(MobileStatus::read(json(R"({"ios":{"xcodeVersion":"Xcode 16.2","xcodeBridge":true}})"))),
            "Xcode 16.2 · 已发现 Xcode MCP 桥接。代理及项目权限需要在 Xcode 中确认，实际后台连接需通过任务验证。");
}

TEST(DeviceWake, EachRequestFolderIsNewAndPrivateAndNeverThroughALink) {
  QTemporaryDir dir;
  const QString base = dir.filePath("private");
  ASSERT_EQ(::mkdir(QFile::encodeName(base).constData(), 0700), 0);
  const auto first = makeXcodeRequestFolder(base);
  const auto second = makeXcodeRequestFolder(base);
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  EXPECT_TRUE(QFileInfo(*first).fileName().startsWith("halvix-xcode-permission-"));
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(*first).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(QFileInfo(*first).isDir() && QFileInfo(*second).isDir()) << "earlier folders stay";

  const QString link = dir.filePath("link");
  ASSERT_TRUE(QFile::link(base, link));
  EXPECT_FALSE(makeXcodeRequestFolder(link)) << "a link in place of the private folder";
  ::chmod(QFile::encodeName(base).constData(), 0755);
  EXPECT_FALSE(makeXcodeRequestFolder(base)) << "a folder others can read";
  EXPECT_FALSE(makeXcodeRequestFolder(dir.filePath("missing")));
}

TEST(DeviceWake, TheToolRunsWithItsArgumentsAndTheNullDeviceAndItsStatusCounts) {
  QTemporaryDir dir;
  const QString log = dir.filePath("log");
  const QString tool = writeScript(
      dir, "tool",
      QByteArray("for a in \"$@\"; do echo \"$a\" >> '") + log.toUtf8() +
          "'; done\nread line && echo stdin-had-data >> '" + log.toUtf8() + "'\necho to-stdout\n[ \"$1\" = ok ]\n",
      0755);
  EXPECT_TRUE(runWakeTool(tool, {"ok", "two words", "$(id)"}));
  QFile file(log);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(file.readAll()), "ok\ntwo words\n$(id)\n") << "one argument each, no shell, empty stdin";
  EXPECT_FALSE(runWakeTool(tool, {"fail"}));
  EXPECT_FALSE(runWakeTool(dir.filePath("missing"), {}));
}
