#include "support/TempBundle.h"

#include "support/FolderProcesses.h"

#include <QJsonDocument>

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace testing_support {
namespace {

void placeProgram(const fs::path& from, const fs::path& to) {
  if (!fs::exists(from)) throw std::runtime_error("missing build output " + from.string());
  // A hard link keeps it cheap; the copy covers other file systems. Never a symbolic link: the launcher finds
  // its bundle from its own resolved path.
  std::error_code error;
  fs::create_hard_link(from, to, error);
  if (error) fs::copy_file(from, to);
}

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
}

std::string infoPlist(const BundleOptions& options) {
  std::string entries;
  const auto entry = [&](const char* key, const std::optional<std::string>& value) {
    if (value) entries += "\t<key>" + std::string(key) + "</key>\n\t<string>" + *value + "</string>\n";
  };
  entry("CFBundleIdentifier", options.identifier);
  entry("CFBundleName", options.name);
  entry("CFBundleShortVersionString", options.version);
  entries += options.extraInfoEntries;
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n<dict>\n\t<key>CFBundleExecutable</key>\n\t<string>HalvixLauncher</string>\n" +
         entries + "</dict>\n</plist>\n";
}

}  // namespace

TempBundle::TempBundle(const BundleOptions& options) {
  // Directly under /tmp whatever TMPDIR is: the launcher's socket in tmp() must fit a socket's path, or it
  // would move to the per-user directory that every bundle of the same identifier shares (and tests running
  // side by side would hand over to each other's launcher).
  std::string pattern = "/tmp/halvix-bundle-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  scratch_ = pattern;
  fs::create_directories(macos());
  fs::create_directories(scratch_ / "Halvix.app/Contents/Resources");
  fs::create_directories(tmp());
  const fs::path built = HALVIX_BINARY_DIR;
  placeProgram(fs::path(HALVIX_BUNDLE_CONTENTS) / "MacOS/HalvixLauncher", launcher());
  // The recording mode's module sits beside the executable.
  placeProgram(fs::path(HALVIX_BUNDLE_CONTENTS) / "MacOS/HalvixRecorder.so", macos() / "HalvixRecorder.so");
  placeProgram(built / "HalvixLauncher/tools/cli-probe/cli-probe", probe());
  if (options.backend) placeProgram(built / "tools/fake-halvix-cli/fake-halvix-cli", backend());
  if (options.icon) {
    placeProgram(fs::path(HALVIX_BUNDLE_CONTENTS) / "Resources/Halvix.icns",
                 scratch_ / "Halvix.app/Contents/Resources/Halvix.icns");
  }
  if (options.infoPlist) writeFile(scratch_ / "Halvix.app/Contents/Info.plist", infoPlist(options));
}

TempBundle TempBundle::adopt(const fs::path& scratch) { return TempBundle(Adopted{}, scratch); }

TempBundle::~TempBundle() {
  if (!owned_) return;
  // What a test's launcher started may still run, and would write into the folder as it goes.
  endProcessesUsing(scratch_);
  std::error_code ignored;
  fs::remove_all(scratch_, ignored);
}

void TempBundle::writeScenario(const QJsonArray& commands, const QStringList& recordEnv) {
  const QJsonObject scenario{{"record_env", QJsonArray::fromStringList(recordEnv)}, {"commands", commands}};
  writeScenarioDocument(scenario);
}

void TempBundle::writeScenarioDocument(const QJsonObject& document) {
  writeFile(scratch_ / "scenario.json", QJsonDocument(document).toJson().toStdString());
}

std::vector<EnvChange> TempBundle::env(std::vector<EnvChange> extra) const {
  std::vector<EnvChange> changes{{"FAKE_HALVIX_SCENARIO", (scratch_ / "scenario.json").string()},
                                 {"FAKE_HALVIX_LOG", (scratch_ / "calls.log").string()},
                                 {"TMPDIR", tmp().string()},
                                 // The launcher's own settings (the diagram's card order among them) stay in
                                 // the bundle: launchers run side by side must not read each other's.
                                 {"XDG_CONFIG_HOME", (scratch_ / "config").string()},
                                 {"HALVIX_SANDBOX_CLIENT", std::nullopt},
                                 {"HALVIX_TOPOLOGY_PREVIEW", std::nullopt},
                                 {"HALVIX_APP_RECORDER", std::nullopt}};
  changes.insert(changes.end(), extra.begin(), extra.end());
  return changes;
}

std::vector<EnvChange> TempBundle::desktopEnv(const std::string& display, std::vector<EnvChange> extra) const {
  extra.insert(extra.begin(), {{"DISPLAY", display},
                               {"QT_QPA_PLATFORM", "xcb"},
                               {"XDG_RUNTIME_DIR", tmp().string()},
                               {"HALVIX_WORK_DIRECTORY", (scratch_ / "work").string()}});
  return env(std::move(extra));
}

std::vector<QJsonObject> TempBundle::logged(const QString& kind) const {
  std::vector<QJsonObject> entries;
  std::ifstream log(scratch_ / "calls.log");
  for (std::string line; std::getline(log, line);) {
    const QJsonObject entry = parseJsonLine(line);
    if (entry.value("kind").toString() == kind) entries.push_back(entry);
  }
  return entries;
}

std::vector<QJsonObject> TempBundle::loggedCalls(std::size_t count) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::vector<QJsonObject> calls = logged();
  while (calls.size() < count && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    calls = logged();
  }
  return calls;
}

std::vector<QStringList> TempBundle::loggedArguments() const {
  std::vector<QStringList> calls;
  for (const QJsonObject& entry : logged()) {
    QStringList arguments;
    for (const QJsonValue& value : entry.value("argv").toArray()) arguments << value.toString();
    if (!arguments.isEmpty()) arguments.removeFirst();  // the program itself
    calls.push_back(arguments);
  }
  return calls;
}

int TempBundle::callsOf(const QStringList& arguments) const {
  int count = 0;
  for (const QStringList& call : loggedArguments()) count += call == arguments ? 1 : 0;
  return count;
}

QJsonObject scripted(const QStringList& argv, const QJsonArray& answers) {
  return {{"argv", QJsonArray::fromStringList(argv)}, {"answers", answers}};
}

QJsonObject answer(const QJsonArray& steps, int exitStatus) { return {{"steps", steps}, {"exit", exitStatus}}; }

QJsonObject out(const QString& text) { return {{"out", text}}; }

QJsonArray replyOnly(const QString& json, int exitStatus) { return {answer({out(json)}, exitStatus)}; }

QJsonObject prefixed(const QStringList& prefix, const QString& json) {
  return {{"argv_prefix", QJsonArray::fromStringList(prefix)}, {"answers", replyOnly(json)}};
}

QJsonObject err(const QString& text) { return {{"err", text}}; }

QJsonObject fill(qint64 bytes, const QString& text) { return {{"fill", bytes}, {"text", text}}; }

QJsonObject waitForFile(const fs::path& path) { return {{"wait_for_file", QString::fromStdString(path.string())}}; }

QJsonObject writeFile(const fs::path& path, const QString& content, const QString& mode) {
  return {{"write_file", QString::fromStdString(path.string())}, {"content", content}, {"mode", mode}};
}

QJsonArray jsonObjectOfSize(qint64 bytes) {
  const QString head = QStringLiteral("{\"p\":\"");
  const QString tail = QStringLiteral("\"}");
  return {out(head), fill(bytes - head.size() - tail.size()), out(tail)};
}

QJsonObject parseJsonLine(const std::string& line) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
}

}  // namespace testing_support
