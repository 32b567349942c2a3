// The launcher's process modes, run as the real executable inside throw-away bundles.
#include "support/ChildProcess.h"
#include "support/TempBundle.h"

#include "Polling.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <regex>

using namespace testing_support;

namespace {

constexpr char kGuardMessage[] = "Start the sandbox client with bun run dev:client:sim.\n";
constexpr char kVerified[] = "Halvix App bundle verified\n";
constexpr char kInvalid[] = "Halvix App bundle invalid\n";

BundleOptions withIdentifier(const char* identifier) {
  BundleOptions options;
  options.identifier = identifier;
  return options;
}

std::vector<std::string> launcherArgv(const TempBundle& bundle, const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{bundle.launcher().string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}

ProcessResult runLauncher(const TempBundle& bundle, const std::vector<std::string>& arguments,
                          std::vector<EnvChange> env = {}) {
  return runProcess(launcherArgv(bundle, arguments), bundle.env(std::move(env)));
}

// Whether the desktop application of `bundle` runs and has come to its launch checks (they follow the window's
// first frame): it asked the backend for the background's state and is still running.
bool runsItsLaunchChecks(ChildProcess& launcher, const TempBundle& bundle) {
  const QStringList status{"app-control", "--action", "status"};
  pollUntil([&] { return bundle.callsOf(status) >= 1 || !launcher.stillRunningAfter(std::chrono::milliseconds(0)); });
  return bundle.callsOf(status) >= 1 && launcher.stillRunningAfter(std::chrono::milliseconds(0));
}

}  // namespace

TEST(LauncherModes, SandboxBuildWithoutItsSwitchRefusesEveryMode) {
  TempBundle bundle(withIdentifier("com.halvix.cli.dev.sandbox"));
  bundle.writeScenario({scripted({"a"}, {answer({out("ran")})})});
  const std::vector<std::vector<std::string>> modes = {
      {}, {"--backend", "a"}, {"--record-owned-window"}, {"--check-bundle"}, {"--chrome-extension-reconnect"}};
  for (const std::optional<std::string>& sandboxSwitch : {std::optional<std::string>(), std::optional<std::string>("true"),
                                                          std::optional<std::string>("0"), std::optional<std::string>("")}) {
    for (const auto& mode : modes) {
      SCOPED_TRACE(testing::Message() << "HALVIX_SANDBOX_CLIENT=" << sandboxSwitch.value_or("(unset)") << " args "
                                      << (mode.empty() ? "(none)" : mode.front()));
      const ProcessResult result = runLauncher(bundle, mode, {{"HALVIX_SANDBOX_CLIENT", sandboxSwitch}});
      EXPECT_TRUE(result.exited);
      EXPECT_EQ(result.status, 64);
      EXPECT_EQ(result.err, kGuardMessage);
      EXPECT_EQ(result.out, "");
    }
  }
  EXPECT_TRUE(bundle.logged().empty());
}

TEST(LauncherModes, CheckBundleAcceptsOnlyAReleaseBundleNamedHalvixWithItsIcon) {
  struct Case {
    const char* what;
    BundleOptions bundle;
    std::vector<EnvChange> env;
    std::vector<std::string> arguments;
    int status;
    const char* out;
  };
  BundleOptions noIcon;
  noIcon.icon = false;
  BundleOptions otherName;
  otherName.name = "Halvix Beta";
  BundleOptions noName;
  noName.name.reset();
  BundleOptions noInfo;
  noInfo.infoPlist = false;
  BundleOptions nameNotString;
  nameNotString.name.reset();
  nameNotString.extraInfoEntries = "<key>CFBundleName</key><array><string>Halvix</string></array>\n";
  const std::vector<Case> cases = {
      {"release bundle", {}, {}, {"--check-bundle"}, 0, kVerified},
      {"flag among other arguments", {}, {}, {"x", "--check-bundle", "y"}, 0, kVerified},
      {"flag as second argument after --backend", {}, {}, {"x", "--backend", "--check-bundle"}, 0, kVerified},
      {"preview identifier", withIdentifier("com.halvix.cli.dev.preview"), {}, {"--check-bundle"}, 1, kInvalid},
      {"sandbox identifier with its switch", withIdentifier("com.halvix.cli.dev.sandbox"),
       {{"HALVIX_SANDBOX_CLIENT", "1"}}, {"--check-bundle"}, 1, kInvalid},
      {"identifier in other case", withIdentifier("com.Halvix.cli"), {}, {"--check-bundle"}, 1, kInvalid},
      {"no Halvix.icns", noIcon, {}, {"--check-bundle"}, 1, kInvalid},
      {"other name", otherName, {}, {"--check-bundle"}, 1, kInvalid},
      {"no name", noName, {}, {"--check-bundle"}, 1, kInvalid},
      {"name not a string", nameNotString, {}, {"--check-bundle"}, 1, kInvalid},
      {"no Info.plist: no identifier, so the guard lets it pass", noInfo, {}, {"--check-bundle"}, 1, kInvalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempBundle bundle(c.bundle);
    bundle.writeScenario({});
    const ProcessResult result = runLauncher(bundle, c.arguments, c.env);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(bundle.logged().empty()) << "the backend must not run";
  }
}

TEST(LauncherModes, BackendModeReplacesTheLauncherWithTheBundledBackend) {
  struct Case {
    const char* what;
    BundleOptions bundle;
    std::vector<EnvChange> env;
    std::vector<std::string> arguments;
    std::vector<std::string> backendArguments;
  };
  const std::vector<Case> cases = {
      {"two arguments", {}, {}, {"--backend", "a", "b"}, {"a", "b"}},
      {"no arguments", {}, {}, {"--backend"}, {}},
      {"arguments that look like launcher modes pass through unchanged", {}, {},
       {"--backend", "--check-bundle", "--backend", "", "with space"}, {"--check-bundle", "--backend", "", "with space"}},
      {"an earlier recorder path is replaced", {}, {{"HALVIX_APP_RECORDER", "/elsewhere/HalvixLauncher"}},
       {"--backend", "a"}, {"a"}},
      {"sandbox build with its switch", withIdentifier("com.halvix.cli.dev.sandbox"), {{"HALVIX_SANDBOX_CLIENT", "1"}},
       {"--backend", "a"}, {"a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempBundle bundle(c.bundle);
    QStringList backendArguments;
    for (const std::string& argument : c.backendArguments) backendArguments.append(QString::fromStdString(argument));
    bundle.writeScenario({scripted(backendArguments, {answer({out("backend answered\n"), err("on stderr\n")}, 7)})});
    ChildProcess launcher(launcherArgv(bundle, c.arguments), bundle.env(c.env));
    const pid_t launcherPid = launcher.pid();
    const ProcessResult result = launcher.finish();

    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 7) << "the backend's own exit status";
    EXPECT_EQ(result.out, "backend answered\n");
    EXPECT_EQ(result.err, "on stderr\n");
    const auto calls = bundle.logged();
    ASSERT_EQ(calls.size(), 1u);
    const QJsonObject call = calls.front();
    QStringList expectedArgv{QString::fromStdString(bundle.backend().string())};
    expectedArgv.append(backendArguments);
    EXPECT_EQ(call.value("argv").toVariant().toStringList(), expectedArgv);
    EXPECT_EQ(call.value("pid").toInteger(), launcherPid) << "the process image is replaced, not a child started";
    EXPECT_EQ(call.value("env").toObject().value("HALVIX_APP_RECORDER").toString().toStdString(),
              bundle.launcher().string());
  }
}

TEST(LauncherModes, BackendModeWithoutABackendExits126) {
  BundleOptions options;
  options.backend = false;
  TempBundle bundle(options);
  const ProcessResult result = runLauncher(bundle, {"--backend", "a"});
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 126);
  EXPECT_EQ(result.err, "Halvix bundled backend could not start.\n");
  EXPECT_EQ(result.out, "");
}

TEST(LauncherModes, RecorderModeHandsItsArgumentsToTheRecorder) {
  TempBundle bundle;
  bundle.writeScenario({});
  // The recorder refuses anything but its eight arguments with status 64 and no output.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--record-owned-window"}, {"--record-owned-window", "1", "2", "3"},
        {"--record-owned-window", "--check-bundle"}}) {
    SCOPED_TRACE(arguments.size());
    const ProcessResult result = runLauncher(bundle, arguments);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 64);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
  }
  EXPECT_TRUE(bundle.logged().empty());
}

// The video encoder's libraries come with the recording mode's module, so only that mode loads them.
TEST(LauncherModes, OnlyTheRecordingModeLoadsTheVideoEncoder) {
  TempBundle bundle;
  bundle.writeScenario({});
  const auto loadedLibraries = [&](const std::vector<std::string>& arguments) {
    return runLauncher(bundle, arguments, {{"LD_DEBUG", "libs"}}).err;
  };
  const std::string checking = loadedLibraries({"--check-bundle"});
  EXPECT_NE(checking.find("libQt6Core"), std::string::npos) << "the loader's report is missing";
  EXPECT_EQ(checking.find("libavcodec"), std::string::npos);
  EXPECT_EQ(checking.find("HalvixRecorder.so"), std::string::npos);
  const std::string recording = loadedLibraries({"--record-owned-window"});
  EXPECT_NE(recording.find("HalvixRecorder.so"), std::string::npos);
  EXPECT_NE(recording.find("libavcodec"), std::string::npos);
}

TEST(LauncherModes, RecorderModeWithoutItsModuleExits126) {
  TempBundle bundle;
  bundle.writeScenario({});
  std::filesystem::remove(bundle.launcher().parent_path() / "HalvixRecorder.so");
  const ProcessResult result = runLauncher(bundle, {"--record-owned-window"});
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 126);
  EXPECT_EQ(result.err.rfind("Halvix recorder could not start: ", 0), 0u) << result.err;
  EXPECT_NE(result.err.find("HalvixRecorder.so"), std::string::npos) << "the reason names the module";
  EXPECT_EQ(result.out, "");
}

TEST(LauncherModes, EverythingElseRunsTheDesktopApplication) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, {"--chrome-extension-reconnect"}, {"--Check-Bundle"}, {"x", "--backend", "a"},
        {"x", "--record-owned-window"}}) {
    SCOPED_TRACE(arguments.empty() ? "(no arguments)" : arguments.back());
    TempBundle bundle;
    bundle.writeScenario({});
    ChildProcess launcher(launcherArgv(bundle, arguments), bundle.env({{"QT_QPA_PLATFORM", "offscreen"}}));
    // Every other mode ends at once; the application keeps running its event loop.
    EXPECT_TRUE(runsItsLaunchChecks(launcher, bundle));
    const ProcessResult result = launcher.finish(std::chrono::milliseconds(0));
    EXPECT_EQ(result.out, "");
    // The application's backend calls at launch are its read-only checks (the background state, the account, the
    // redaction settings, the device inventory, the history preload, the browser configuration and the browser host's
    // registration); no mode ran the backend with the launcher's own
    // arguments.
    for (const QJsonObject& call : bundle.logged()) {
      const QVariantList argv = call.value("argv").toArray().toVariantList().mid(1);
      const bool check = argv == QVariantList({"app-control", "--action", "status"}) ||
                         argv == QVariantList({"app-control", "--action", "privacy-status"}) ||
                         argv == QVariantList({"mobile-status"}) || argv == QVariantList({"pairing-account"});
      const bool historyPreload = argv.mid(0, 3) == QVariantList({"app-history", "--action", "sessions"});
      const bool browserCheck = argv == QVariantList({"browser-connection", "--action", "status"}) ||
                                argv == QVariantList({"chrome-extension", "--action", "register"});
      EXPECT_TRUE(check || historyPreload || browserCheck) << QJsonDocument(call).toJson().toStdString();
    }
  }
}

TEST(LauncherModes, BuildPropertiesFollowIdentifierEnvironmentAndInfo) {
  struct Case {
    const char* what;
    BundleOptions bundle;
    std::vector<EnvChange> env;
    const char* installedVersion;
    bool sandboxClient;
    bool topologyPreview;
  };
  BundleOptions release;
  release.version = "2.3.4";
  BundleOptions noVersion;
  noVersion.version.reset();
  BundleOptions numericVersion;
  numericVersion.version.reset();
  numericVersion.extraInfoEntries = "<key>CFBundleShortVersionString</key><integer>3</integer>\n";
  BundleOptions noInfo;
  noInfo.infoPlist = false;
  const EnvChange sandboxOn{"HALVIX_SANDBOX_CLIENT", "1"};
  const EnvChange previewOn{"HALVIX_TOPOLOGY_PREVIEW", "1"};
  const std::vector<Case> cases = {
      {"release", release, {}, "2.3.4", false, false},
      {"release ignores both switches", release, {sandboxOn, previewOn}, "2.3.4", false, false},
      {"sandbox with its switch", withIdentifier("com.halvix.cli.dev.sandbox"), {sandboxOn}, "1.0.0", true, false},
      {"sandbox with switch \"true\"", withIdentifier("com.halvix.cli.dev.sandbox"),
       {{"HALVIX_SANDBOX_CLIENT", "true"}}, "1.0.0", false, false},
      {"sandbox with the preview switch", withIdentifier("com.halvix.cli.dev.sandbox"), {previewOn}, "1.0.0", false,
       false},
      {"preview with its switch", withIdentifier("com.halvix.cli.dev.preview"), {previewOn}, "1.0.0", false, true},
      {"preview with switch \"yes\"", withIdentifier("com.halvix.cli.dev.preview"),
       {{"HALVIX_TOPOLOGY_PREVIEW", "yes"}}, "1.0.0", false, false},
      {"preview with the sandbox switch", withIdentifier("com.halvix.cli.dev.preview"), {sandboxOn}, "1.0.0", false,
       false},
      {"no version", noVersion, {}, "\u2014", false, false},
      {"version that is not a string", numericVersion, {}, "\u2014", false, false},
      {"no Info.plist", noInfo, {sandboxOn, previewOn}, "\u2014", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempBundle bundle(c.bundle);
    const ProcessResult result = runProcess({bundle.probe().string(), "properties"}, bundle.env(c.env));
    ASSERT_EQ(result.status, 0) << result.err;
    const QJsonObject properties = parseJsonLine(result.out);
    EXPECT_EQ(properties.value("installedVersion").toString(), QString::fromUtf8(c.installedVersion));
    EXPECT_EQ(properties.value("isSandboxClient").toBool(), c.sandboxClient);
    EXPECT_EQ(properties.value("isTopologyPreview").toBool(), c.topologyPreview);
  }
}

TEST(LauncherModes, ShellDiagnosticsPrintOnlyInTheSandboxClient) {
  const std::regex buttonLine(
      R"(SHELL_BUTTON ([012]) hidden=false ancestorHidden=(true|false) frame=\{\{-?\d+, -?\d+\}, \{12, 12\}\} )"
      R"(contentFrame=\{\{\d+, 13\}, \{12, 12\}\} superview=ShellTitlebar parentFrame=\{\{0, 0\}, \{\d+, 38\}\})");
  {
    TempBundle bundle(withIdentifier("com.halvix.cli.dev.sandbox"));
    bundle.writeScenario({});
    ChildProcess launcher(launcherArgv(bundle, {}),
                          bundle.env({{"QT_QPA_PLATFORM", "offscreen"}, {"HALVIX_SANDBOX_CLIENT", "1"},
                                      {"HALVIX_SHELL_DIAGNOSTICS", "1"}}));
    bool painted = false;
    int expectedIndex = 0;
    int placements = 0;
    while (auto line = launcher.readLine(std::chrono::seconds(60))) {
      if (*line == "SHELL_FIRST_PAINT") {
        painted = true;
        if (placements >= 2) break;
        continue;
      }
      std::smatch match;
      ASSERT_TRUE(std::regex_match(*line, match, buttonLine)) << *line;
      EXPECT_EQ(std::stoi(match[1]), expectedIndex) << "one line per button, in order";
      expectedIndex = (expectedIndex + 1) % 3;
      if (expectedIndex == 0 && ++placements >= 2 && painted) break;
    }
    EXPECT_TRUE(painted);
    EXPECT_GE(placements, 2) << "placed at launch and once more from the queue";
    launcher.finish(std::chrono::milliseconds(0));
  }
  TempBundle release;
  release.writeScenario({});
  ChildProcess launcher(launcherArgv(release, {}),
                        release.env({{"QT_QPA_PLATFORM", "offscreen"}, {"HALVIX_SHELL_DIAGNOSTICS", "1"}}));
  // By its launch checks the window has been placed and painted: a diagnostic line would have come by then.
  EXPECT_TRUE(runsItsLaunchChecks(launcher, release));
  EXPECT_EQ(launcher.finish(std::chrono::milliseconds(0)).out, "");
}
