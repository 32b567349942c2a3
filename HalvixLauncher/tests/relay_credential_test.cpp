// The device credential read from the backend's private files: one valid work directory per row, changed
// one way, either gives the expected origin or no credential at all.
#include "relay/core/FlightTopologyService.h"
#include "support/RelayFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

using namespace testing_support;

namespace {

constexpr char kSandbox[] = "com.halvix.cli.dev.sandbox";
const QString kUrl = QStringLiteral("ws://127.0.0.1:4242/agent?x=1");

QByteArray compact(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

// A valid update target naming a valid configuration of its own, with `changes` applied to the target.
void writeUpdateTarget(CredentialFiles& files, const QJsonObject& changes) {
  files.writeFile(".halvix/installs/next/agent/config.json",
                  compact(CredentialFiles::configDocument("ws://127.0.0.1:5000/x", "tok2", "m-next")));
  QJsonObject target{{"version", 1},
                     {"workDirectory", files.root()},
                     {"config", files.dataDirectory() + "/installs/next/agent/config.json"},
                     {"machineId", "m-next"}};
  for (auto change = changes.begin(); change != changes.end(); ++change) target.insert(change.key(), change.value());
  files.writeFile(".halvix/update-target.json", compact(target));
}

class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<QByteArray> value) : name_(name) {
    if (qEnvironmentVariableIsSet(name)) before_ = qgetenv(name);
    value ? qputenv(name, *value) : qunsetenv(name);
  }
  ~ScopedEnv() { before_ ? qputenv(name_, *before_) : qunsetenv(name_); }

 private:
  const char* name_;
  std::optional<QByteArray> before_;
};

struct Row {
  const char* what;
  std::function<void(CredentialFiles&)> arrange;
  const char* origin;  // nullptr: no credential
  const char* bundle = nullptr;
  const char* machineId = "m-self";
};

}  // namespace

TEST(RelayCredential, FilesAndAddressesTable) {
  const std::vector<Row> rows = {
      {"owner read and write", [](CredentialFiles&) {}, "http://127.0.0.1:4242"},
      {"owner read only", [](CredentialFiles& f) { chmod(QFile::encodeName(f.configPath()), 0400); },
       "http://127.0.0.1:4242"},
      {"readable by the group", [](CredentialFiles& f) { chmod(QFile::encodeName(f.configPath()), 0640); }, nullptr},
      {"readable by others", [](CredentialFiles& f) { chmod(QFile::encodeName(f.configPath()), 0604); }, nullptr},
      {"the file is a symbolic link",
       [](CredentialFiles& f) {
         QFile::rename(f.configPath(), f.root() + "/real.json");
         QFile::link(f.root() + "/real.json", f.configPath());
       },
       nullptr},
      {"a parent folder is a symbolic link",
       [](CredentialFiles& f) {
         QDir().rename(f.dataDirectory() + "/agent", f.root() + "/agent-real");
         QFile::link(f.root() + "/agent-real", f.dataDirectory() + "/agent");
       },
       nullptr},
      {"a FIFO in place of the file",
       [](CredentialFiles& f) {
         QFile::remove(f.configPath());
         mkfifo(QFile::encodeName(f.configPath()), 0600);
       },
       nullptr},
      {"larger than 1 MiB",
       [](CredentialFiles& f) {
         QJsonObject config = CredentialFiles::configDocument(kUrl, "tok", "m-self");
         config.insert("pad", QString(1024 * 1024, 'x'));
         f.writeFile(".halvix/agent/config.json", compact(config));
       },
       nullptr},
      {"not a JSON object", [](CredentialFiles& f) { f.writeFile(".halvix/agent/config.json", "[1]"); }, nullptr},
      {"no files", [](CredentialFiles& f) { f.removeAll(); }, nullptr},
      {"wss with host, port, path and query",
       [](CredentialFiles& f) { f.writeConfig("wss://relay.example.test:8443/agent/ws?region=cn#top"); },
       "https://relay.example.test:8443"},
      {"https without a port", [](CredentialFiles& f) { f.writeConfig("https://relay.example.test/x"); },
       "https://relay.example.test"},
      {"ws on localhost", [](CredentialFiles& f) { f.writeConfig("ws://localhost:9000/x"); }, "http://localhost:9000"},
      {"http on ::1", [](CredentialFiles& f) { f.writeConfig("http://[::1]:9000/x"); }, "http://[::1]:9000"},
      {"ws on another host", [](CredentialFiles& f) { f.writeConfig("ws://relay.example.test:9000/x"); }, nullptr},
      {"http on another host", [](CredentialFiles& f) { f.writeConfig("http://10.0.0.2/x"); }, nullptr},
      {"a user and password", [](CredentialFiles& f) { f.writeConfig("wss://u:p@relay.example.test/x"); }, nullptr},
      {"an empty user", [](CredentialFiles& f) { f.writeConfig("ws://@127.0.0.1:4242/x"); }, nullptr},
      {"a scheme in capitals", [](CredentialFiles& f) { f.writeConfig("WSS://relay.example.test/x"); }, nullptr},
      {"another scheme", [](CredentialFiles& f) { f.writeConfig("ftp://127.0.0.1/x"); }, nullptr},
      {"no host", [](CredentialFiles& f) { f.writeConfig("wss:///x"); }, nullptr},
      {"an empty token", [](CredentialFiles& f) { f.writeConfig(kUrl, ""); }, nullptr},
      {"an empty machine id", [](CredentialFiles& f) { f.writeConfig(kUrl, "tok", ""); }, nullptr},
      {"another transport",
       [](CredentialFiles& f) {
         QJsonObject config = CredentialFiles::configDocument(kUrl, "tok", "m-self");
         config.insert("connectionProfiles", QJsonObject{{"cloud", QJsonObject{{"transport", "tcp"}, {"agentUrl", kUrl}}}});
         f.writeFile(".halvix/agent/config.json", compact(config));
       },
       nullptr},
      {"an active profile the profiles lack",
       [](CredentialFiles& f) {
         QJsonObject config = CredentialFiles::configDocument(kUrl, "tok", "m-self");
         config.insert("activeProfile", "other");
         f.writeFile(".halvix/agent/config.json", compact(config));
       },
       nullptr},
      {"a profile that is no object",
       [](CredentialFiles& f) {
         QJsonObject config = CredentialFiles::configDocument(kUrl, "tok", "m-self");
         QJsonObject profiles = config.value("connectionProfiles").toObject();
         profiles.insert("spare", "text");
         config.insert("connectionProfiles", profiles);
         f.writeFile(".halvix/agent/config.json", compact(config));
       },
       nullptr},
      {"an update target naming another configuration", [](CredentialFiles& f) { writeUpdateTarget(f, {}); },
       "http://127.0.0.1:5000", nullptr, "m-next"},
      {"update target version 2", [](CredentialFiles& f) { writeUpdateTarget(f, {{"version", 2}}); }, nullptr},
      {"update target work directory with a trailing /",
       [](CredentialFiles& f) { writeUpdateTarget(f, {{"workDirectory", f.root() + "/"}}); }, nullptr},
      {"update target config outside the data directory",
       [](CredentialFiles& f) {
         f.writeFile("agent/config.json", compact(CredentialFiles::configDocument(kUrl, "tok", "m-next")));
         writeUpdateTarget(f, {{"config", f.root() + "/agent/config.json"}});
       },
       nullptr},
      {"update target config climbing out with ..",
       [](CredentialFiles& f) {
         writeUpdateTarget(f, {{"config", f.dataDirectory() + "/../elsewhere/agent/config.json"}});
       },
       nullptr},
      {"update target config climbing back in with ..",
       [](CredentialFiles& f) {
         writeUpdateTarget(f, {{"config", f.dataDirectory() + "/x/../agent/config.json"}, {"machineId", "m-self"}});
       },
       nullptr},
      {"update target machine id differs from the configuration's",
       [](CredentialFiles& f) { writeUpdateTarget(f, {{"config", f.configPath()}}); }, nullptr},
      {"an unreadable update target does not fall back",
       [](CredentialFiles& f) {
         writeUpdateTarget(f, {{"config", f.configPath()}, {"machineId", "m-self"}});
         chmod(QFile::encodeName(f.dataDirectory() + "/update-target.json"), 0644);
       },
       nullptr},
      {"sandbox: http on 127.0.0.1", [](CredentialFiles&) {}, "http://127.0.0.1:4242", kSandbox},
      {"sandbox: localhost", [](CredentialFiles& f) { f.writeConfig("ws://localhost:4242/x"); }, nullptr, kSandbox},
      {"sandbox: https", [](CredentialFiles& f) { f.writeConfig("wss://127.0.0.1:4242/x"); }, nullptr, kSandbox},
  };
  for (const Row& row : rows) {
    CredentialFiles files;
    SCOPED_TRACE(row.what);
    files.writeConfig(kUrl);
    row.arrange(files);
    const auto credential = readRelayCredential(row.bundle ? std::optional<QString>(row.bundle) : std::nullopt);
    ASSERT_EQ(credential.has_value(), row.origin != nullptr) << row.what;
    if (!credential) continue;
    EXPECT_EQ(credential->origin.toString(), row.origin) << row.what;
    EXPECT_EQ(credential->machineId, row.machineId) << row.what;
  }
}

TEST(RelayCredential, IdentityAndSandboxReader) {
  CredentialFiles files;
  files.writeConfig(kUrl, "tok", "m-self");
  const auto credential = readRelayCredential(std::nullopt);
  ASSERT_TRUE(credential);
  EXPECT_EQ(credential->connectionIdentity(), "http://127.0.0.1:4242|m-self|tok");
  EXPECT_TRUE(sandboxOnly(credential));

  files.writeConfig("wss://relay.example.test/x");
  EXPECT_TRUE(readRelayCredential(std::nullopt));
  EXPECT_FALSE(sandboxOnly(readRelayCredential(std::nullopt))) << "the sandbox reader wants its development server";
}

TEST(RelayCredential, RootDirectory) {
  CredentialFiles files;
  files.writeConfig(kUrl);
  ScopedEnv home("HOME", files.root().toUtf8());
  for (const char* workDirectory : {"", "relative/path"}) {
    ScopedEnv work("HALVIX_WORK_DIRECTORY", QByteArray(workDirectory));
    EXPECT_FALSE(readRelayCredential(std::nullopt)) << '"' << workDirectory << "\" even with valid files at home";
  }
  ScopedEnv unset("HALVIX_WORK_DIRECTORY", std::nullopt);
  EXPECT_TRUE(readRelayCredential(std::nullopt)) << "without the variable the home directory is the root";
}

TEST(RelayCredential, AFileOfAnotherUser) {
  if (getuid() != 0) GTEST_SKIP() << "only root can give a file away";
  CredentialFiles files;
  files.writeConfig(kUrl);
  ASSERT_TRUE(readRelayCredential(std::nullopt));
  ASSERT_EQ(chown(QFile::encodeName(files.configPath()), 65534, 65534), 0);
  EXPECT_FALSE(readRelayCredential(std::nullopt));
}
