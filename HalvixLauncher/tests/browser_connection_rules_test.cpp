// What the browser rows show and accept, as tables: the Chrome row and pill, the compatibility texts, the Edge
// row for each kind of status entry, the hint line, change messages and arguments, the drop hit test, the
// application lookup and the prepared extension folder.
#include <gtest/gtest.h>
#include "support/QtPrinting.h"

#include "settings/core/BrowserConnectionRules.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

QJsonObject json(const char* text) { return QJsonDocument::fromJson(text).object(); }

TEST(ChromeRow, StatusPillAndReadiness) {
  const struct {
    ChromeExtensionView state;
    const char* status;
    const char* pill;
    bool ready;
  } cases[] = {
      {{true, true, true, false, false, true, false}, "正在更新或检查…", "已连接", true},
      {{true, false, {}, false, false, false, true}, "正在连接…", "未连接", false},
      {{true, true, {}, false, false, false, true}, "扩展已暂停", "已暂停", false},
      {{{}, {}, {}, true, false, false, false}, "正在检查…", "待确认", false},
      {{true, true, true, true, false, false, false}, "正在检查…", "已连接", false},
      {{true, {}, {}, false, true, false, false}, "正在检查…", "待确认", false},
      {{true, false, {}, false, true, false, false}, "扩展未连接", "未连接", false},
      {{false, {}, {}, false, false, false, false}, "通道待处理", "待确认", false},
      {{true, {}, {}, false, false, false, false}, "待确认", "待确认", false},
      {{true, true, true, false, false, false, false}, "扩展已连接", "已连接", true},
      {{true, true, false, false, false, false, false}, "扩展已暂停", "已暂停", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(chromeRowStatus(c.state), QString::fromUtf8(c.status));
    EXPECT_EQ(chromePillText(c.state.connected, c.state.enabled), QString::fromUtf8(c.pill));
    EXPECT_EQ(chromeRowReady(c.state), c.ready);
  }
}

TEST(EdgeRow, EachKindOfEntry) {
  const struct {
    const char* reply;
    const char* status;
    const char* pill;
    bool enabled;
  } cases[] = {
      {R"({"chrome":{}})", "待确认", "待确认", false},
      {R"({"edge":[]})", "待确认", "待确认", false},
      {R"({"edge":{}})", "未找到浏览器", "未开启", true},
      {R"({"edge":{"conflict":true,"configured":true}})", "名称冲突", "异常", false},
      {R"({"edge":{"configured":true,"installed":false}})", "开启异常", "异常", true},
      {R"({"edge":{"configured":true,"installed":true,"configurationAvailable":true}})", "已开启", "已开启", true},
      {R"({"edge":{"installed":true,"runtimeAvailable":false}})", "需要 Node.js", "未开启", true},
      {R"({"edge":{"installed":true,"runtimeAvailable":true}})", "未开启", "未开启", true},
      {R"({"edge":{"installed":"yes","runtimeAvailable":1}})", "未找到浏览器", "未开启", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    EdgeRowInputs inputs;
    inputs.entry = browserEntry(json(c.reply), QStringLiteral("edge"));
    const EdgeRowLook look = edgeRowLook(inputs);
    EXPECT_EQ(look.status, QString::fromUtf8(c.status));
    EXPECT_EQ(look.pill, QString::fromUtf8(c.pill));
    EXPECT_EQ(look.enabled, c.enabled);
    EXPECT_EQ(look.active, look.status == "已开启");
  }
}

TEST(EdgeRow, WhileCommandsRun) {
  EdgeRowInputs inputs;
  inputs.entry = json(R"({"configured":true,"installed":true,"configurationAvailable":true,"mode":"existing"})");
  inputs.checking = true;
  EdgeRowLook look = edgeRowLook(inputs);
  EXPECT_EQ(look.status, "已开启") << "the previous entry's text stays while rechecking";
  EXPECT_FALSE(look.enabled);
  EXPECT_EQ(look.accessibilityLabel, "Microsoft Edge：已开启，已有浏览器，实际连接待任务验证（上次检查，正在复查） · 选择连接方式…");
  EXPECT_EQ(look.toolTip, "已有浏览器；开启配置不代表浏览器已连接");
  inputs.statusTimedOut = true;
  EXPECT_EQ(edgeRowLook(inputs).status, "检查未结束");
  inputs.preparingBrowser = "edge";
  EXPECT_EQ(edgeRowLook(inputs).status, "正在准备…");
  EXPECT_EQ(edgeRowLook(inputs).pill, "检查中");
  inputs.preparationTimedOut = true;
  EXPECT_EQ(edgeRowLook(inputs).status, "准备未结束");
  EdgeRowInputs missing;
  missing.checking = true;
  EXPECT_EQ(edgeRowLook(missing).status, "正在检查…");
  EXPECT_EQ(edgeRowLook(missing).pill, "检查中");
}

TEST(BrowserHint, FirstMatchingRowWins) {
  BrowserHintInputs in;
  EXPECT_EQ(browserHintText(in), "Chrome 使用扩展连接；点击 Edge 可管理连接配置。实际连接需在任务中验证。");
  in.chromeExtensionFeedback = chrome_texts::paused;
  EXPECT_EQ(browserHintText(in), chrome_texts::paused);
  in.browserFeedback = browser_texts::unsupported;
  EXPECT_EQ(browserHintText(in), browser_texts::unsupported);
  in.checking = in.hasStatus = true;
  EXPECT_EQ(browserHintText(in), "正在重新检查浏览器配置，列表显示上次结果。实际连接仍需在任务中验证。");
  in.statusTimedOut = true;
  EXPECT_EQ(browserHintText(in), browser_texts::unsupported) << "past its watchdog the feedback shows again";
  in.preparingBrowser = "edge";
  EXPECT_EQ(browserHintText(in), "正在准备 Edge 连接组件，首次需要网络。");
  in.preparingBrowser = "chrome";
  EXPECT_EQ(browserHintText(in), "正在关闭旧版 Chrome 连接配置…");
  in.preparationTimedOut = true;
  EXPECT_EQ(browserHintText(in), "浏览器连接操作尚未结束，请等待原操作完成。");
}

TEST(BrowserChange, AcceptedCombinationsArgumentsAndMessages) {
  EXPECT_TRUE(browserChangeAccepted("edge", "enable", QStringLiteral("isolated")));
  EXPECT_TRUE(browserChangeAccepted("chrome", "disable", std::nullopt));
  EXPECT_FALSE(browserChangeAccepted("chrome", "enable", std::nullopt));
  EXPECT_FALSE(browserChangeAccepted("chrome", "disable", QStringLiteral("existing")));
  EXPECT_FALSE(browserChangeAccepted("safari", "disable", std::nullopt));
  EXPECT_EQ(browserChangeArguments("edge", "enable", QStringLiteral("existing"), "r7"),
            (QStringList{"browser-connection", "--action", "enable", "--browser", "edge", "--expected-revision", "r7",
                         "--mode", "existing"}));

  const struct {
    const char* browser;
    const char* action;
    std::optional<QString> mode, code;
    const char* text;
  } cases[] = {
      {"edge", "disable", {}, {}, "Microsoft Edge 连接配置已关闭：不再接受新调用；空闲连接会断开，正在执行或结果不明的操作保留。"},
      {"chrome", "disable", {}, {}, "旧版 Chrome 连接配置已关闭：不再接受新调用；空闲连接会断开，正在执行或结果不明的操作保留。"},
      {"edge", "enable", "existing", {}, "Microsoft Edge 已开启。请检查系统权限，在 edge://inspect/#remote-debugging 开启远程调试并允许连接。"},
      {"edge", "enable", "isolated", {}, "Microsoft Edge 的独立窗口已开启；实际浏览器连接将在任务使用时建立并验证。"},
      {"edge", "enable", "isolated", "BROWSER_NOT_FOUND", "Microsoft Edge：未在应用程序目录找到该浏览器。"},
      {"edge", "enable", "isolated", "BROWSER_NODE_REQUIRED", "Microsoft Edge：需要安装受支持的 Node.js 和 npm/npx。"},
      {"edge", "enable", "existing", "BROWSER_PREPARATION_FAILED", "Microsoft Edge：连接组件准备失败，请检查 Node.js、npm 和网络。"},
      {"edge", "enable", "existing", "BROWSER_NAME_CONFLICT", "Microsoft Edge：已有同名 MCP，请先在“MCP”中检查。"},
      {"chrome", "disable", {}, "BROWSER_CONFIGURATION_CHANGED", "旧版 Chrome：配置已在其他窗口更改，正在重新检查。"},
      {"edge", "disable", {}, "UPDATE_FAILED", "Microsoft Edge：操作未完成（UPDATE_FAILED）。"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(browserChangeMessage(c.browser, c.action, c.mode, c.code), QString::fromUtf8(c.text));
  }
}

TEST(InstallGuide, DropHitTest) {
  // Two screens side by side; the second one's top is higher than the first one's.
  const std::vector<GuideScreen> screens{{{0, 0, 1440, 900}, {0, 0, 1440, 875}}, {{1440, 0, 1920, 1080}, {1440, 0, 1920, 1080}}};
  const std::vector<ListedWindow> windows{
      {77, 0, {100, 100, 400, 300}},   // another application, in front
      {42, 0, {50, 50, 600, 500}},     // Chrome behind it: y 350...850 in screen coordinates
      {42, 25, {1500, 0, 200, 200}},   // Chrome's status menu (not layer 0)
      {43, 0, {700, 100, 300, 300}},   // a second Chrome process
      {42, 0, {1600, 300, 400, 400}},  // Chrome on the second screen: y 200...600 against the first screen's top
  };
  const struct {
    const char* name;
    bool accepted;
    double x, y;
    bool hits;
  } cases[] = {
      {"behind another application's window", true, 200, 600, true},
      {"cancelled over Chrome", false, 200, 600, false},
      {"outside every window", true, 20, 20, false},
      {"a non-normal Chrome window", true, 1550, 850, false},
      {"the second Chrome process", true, 800, 600, false},
      {"Chrome on the second screen", true, 1700, 400, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dropLandsOnChrome(c.accepted, c.x, c.y, 42, windows, screens), c.hits);
  }
  EXPECT_FALSE(dropLandsOnChrome(true, 200, 600, std::nullopt, windows, screens)) << "Chrome not running";
  EXPECT_FALSE(dropLandsOnChrome(true, 200, 600, 42, std::nullopt, screens)) << "no window list";
  EXPECT_FALSE(dropLandsOnChrome(true, 200, 600, 42, windows, {})) << "no screen";
}

TEST(InstalledApplication, FirstFolderWithAnExecutableWins) {
  QTemporaryDir root;
  const QString system = root.filePath("Applications"), home = root.filePath("home/Applications");
  const auto install = [](const QString& folder, bool executable) {
    const QString binary = folder + "/Microsoft Edge.app/Contents/MacOS/Microsoft Edge";
    QDir().mkpath(QFileInfo(binary).path());
    QFile::remove(binary);
    QFile file(binary);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.setPermissions(executable ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner);
  };
  const QStringList folders{system, home};
  EXPECT_FALSE(installedApplication(folders, "Microsoft Edge.app", "Microsoft Edge"));
  install(home, true);
  EXPECT_EQ(installedApplication(folders, "Microsoft Edge.app", "Microsoft Edge"), home + "/Microsoft Edge.app");
  install(system, false);
  EXPECT_EQ(installedApplication(folders, "Microsoft Edge.app", "Microsoft Edge"), home + "/Microsoft Edge.app")
      << "not executable in the first folder";
  install(system, true);
  EXPECT_EQ(installedApplication(folders, "Microsoft Edge.app", "Microsoft Edge"), system + "/Microsoft Edge.app");
}

TEST(PreparedExtensionDirectory, OnlyAnExistingRealAbsoluteFolder) {
  QTemporaryDir root;
  const QString folder = QFileInfo(root.path()).canonicalFilePath() + "/extension";
  QDir().mkpath(folder);
  QFile plainFile(folder + "/file");
  ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
  plainFile.close();
  QFile::link(folder, folder + "-link");
  const auto directory = [](const QJsonValue& value) { return preparedExtensionDirectory(QJsonObject{{"directory", value}}); };
  EXPECT_EQ(directory(folder), folder);
  EXPECT_EQ(directory(folder + "/./sub/../"), folder) << "normalised";
  EXPECT_FALSE(directory("extension")) << "relative";
  EXPECT_FALSE(directory(folder + "/missing"));
  EXPECT_FALSE(directory(folder + "/file")) << "not a folder";
  EXPECT_FALSE(directory(folder + "-link")) << "through a symbolic link";
  EXPECT_FALSE(directory(42));
  EXPECT_FALSE(preparedExtensionDirectory(QJsonObject{}));
}

}  // namespace
