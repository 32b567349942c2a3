#include "RelayLauncher.h"

#include <filesystem>

namespace fs = std::filesystem;
using namespace testing_support;

std::string RelayLauncher::builtLauncher() { return (fs::path(HALVIX_BUNDLE_CONTENTS) / "MacOS/HalvixLauncher").string(); }

RelayLauncher::RelayLauncher(const std::string& display, quint16 relayPort, std::vector<EnvChange> env,
                             const std::string& executable) {
  files_.writeConfig(QStringLiteral("ws://127.0.0.1:%1/x").arg(relayPort), QStringLiteral("tok-secret-1"),
                     QStringLiteral("m-self"));
  bundle_.writeScenario({scripted({"pairing-account"},
                                  {answer({out(R"({"status":"PAIRED","account":{"displayName":"Lin Wei"}})")})})});
  if (executable != builtLauncher()) {
    fs::remove(bundle_.launcher());
    fs::copy_file(executable, bundle_.launcher());
  }
  env.insert(env.begin(), {{"DISPLAY", display},
                           {"QT_QPA_PLATFORM", "xcb"},
                           {"XDG_RUNTIME_DIR", bundle_.tmp().string()},
                           {"HALVIX_WORK_DIRECTORY", files_.root().toStdString()}});
  process_ = std::make_unique<ChildProcess>(std::vector<std::string>{bundle_.launcher().string()}, bundle_.env(env));
}

std::optional<XWindow> RelayLauncher::window(const XScreen& screen) {
  const pid_t pid = process_->pid();
  return screen.waitForWindow(
      [&](const XWindow& candidate) { return candidate.mapped && candidate.pid == pid && !candidate.title.isEmpty(); },
      std::chrono::seconds(30));
}

void openSettings(XScreen& screen, const XWindow& window) {
  const QPoint corner = window.frame.topLeft();
  screen.click(corner + QPoint(300, 10));
  screen.movePointer(corner + QPoint(400, 300));
  screen.pressKeys("ctrl+comma");
}
