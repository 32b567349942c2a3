#pragma once
// A throw-away application bundle for end-to-end tests: the real launcher and the runner probe copied into
// Contents/MacOS beside the fake halvix-cli, with an Info.plist and icon as the test asks.
#include "support/ChildProcess.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct BundleOptions {
  std::optional<std::string> identifier = "com.halvix.cli";
  std::optional<std::string> name = "Halvix";
  std::optional<std::string> version = "1.0.0";
  std::string extraInfoEntries;  // raw "<key>…</key><…>" entries added to the Info dictionary
  bool infoPlist = true;
  bool icon = true;
  bool backend = true;
};

class TempBundle {
 public:
  explicit TempBundle(const BundleOptions& options = {});
  // A bundle another process made (its scratch folder); this object leaves it in place.
  static TempBundle adopt(const std::filesystem::path& scratch);
  // Ends the processes that still use the scratch folder, then removes it.
  ~TempBundle();
  TempBundle(const TempBundle&) = delete;
  TempBundle& operator=(const TempBundle&) = delete;
  TempBundle(TempBundle&& other) noexcept : scratch_(std::move(other.scratch_)), owned_(other.owned_) { other.owned_ = false; }

  // Holds the bundle, scenario, log and tmp; a short path directly under /tmp, whatever TMPDIR is.
  const std::filesystem::path& scratch() const { return scratch_; }
  std::filesystem::path launcher() const { return macos() / "HalvixLauncher"; }
  std::filesystem::path probe() const { return macos() / "cli-probe"; }
  std::filesystem::path backend() const { return macos() / "halvix-cli"; }
  // An empty private folder the tests use as TMPDIR; the launcher's socket always fits in it.
  std::filesystem::path tmp() const { return scratch_ / "tmp"; }

  // Writes the fake backend's scenario (see tools/fake-halvix-cli/scenario.hpp).
  void writeScenario(const QJsonArray& commands, const QStringList& recordEnv = {QStringLiteral("HALVIX_APP_RECORDER")});
  // Writes a whole scenario document as it stands (a state and the commands that read and change it).
  void writeScenarioDocument(const QJsonObject& document);
  // The environment that points the fake backend at this bundle's scenario and log, TMPDIR at tmp() and the
  // launcher's settings into the scratch folder.
  std::vector<EnvChange> env(std::vector<EnvChange> extra = {}) const;
  // env() for a launcher on the X server `display`: its runtime folder and work folder in the scratch folder too.
  std::vector<EnvChange> desktopEnv(const std::string& display, std::vector<EnvChange> extra = {}) const;
  // The logged calls of the fake backend, in order; `kind` "call" or "holder".
  std::vector<QJsonObject> logged(const QString& kind = QStringLiteral("call")) const;
  // The logged calls once there are at least `count` of them (a started backend logs a moment later).
  std::vector<QJsonObject> loggedCalls(std::size_t count) const;
  // The logged calls' arguments after the program itself, in order.
  std::vector<QStringList> loggedArguments() const;
  // How many logged calls had exactly these arguments.
  int callsOf(const QStringList& arguments) const;

 private:
  std::filesystem::path macos() const { return scratch_ / "Halvix.app/Contents/MacOS"; }

  struct Adopted {};
  TempBundle(Adopted, std::filesystem::path scratch) : scratch_(std::move(scratch)), owned_(false) {}

  std::filesystem::path scratch_;
  bool owned_ = true;
};

// Scenario pieces for the fake backend.
QJsonObject scripted(const QStringList& argv, const QJsonArray& answers);
QJsonObject answer(const QJsonArray& steps, int exitStatus = 0);
QJsonObject out(const QString& text);
// One answer that writes `json` to standard output and exits with `exitStatus`.
QJsonArray replyOnly(const QString& json, int exitStatus = 0);
// A scenario entry: every call whose arguments begin with `prefix` writes `json` to standard output and exits 0.
QJsonObject prefixed(const QStringList& prefix, const QString& json);
QJsonObject err(const QString& text);
QJsonObject fill(qint64 bytes, const QString& text = QStringLiteral("x"));
QJsonObject waitForFile(const std::filesystem::path& path);
// Writes `content` to `path` with the octal `mode`, as the backend writes its credential files.
QJsonObject writeFile(const std::filesystem::path& path, const QString& content, const QString& mode = QStringLiteral("0600"));
// A JSON object text of exactly `bytes` bytes: {"p":"xxx…"}.
QJsonArray jsonObjectOfSize(qint64 bytes);

QJsonObject parseJsonLine(const std::string& line);

}  // namespace testing_support
