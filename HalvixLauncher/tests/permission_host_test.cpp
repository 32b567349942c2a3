// The desktop host's permission check as the launcher runs it: the real halvix-desktop of the build's bundle
// answering for a simulated desktop description, and small scripted hosts for every faulty answer.
#include <gtest/gtest.h>

#include "settings/core/PermissionHostCheck.h"

#include <QJsonDocument>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "halvix-host-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = pattern;
  }
  ~ScratchDir() { fs::remove_all(path); }
  fs::path path;
};

// A host that reads the request line, takes its id and runs `body` with $id set.
fs::path scriptedHost(const fs::path& dir, const std::string& body) {
  const fs::path host = dir / "halvix-desktop";
  std::ofstream(host) << "#!/bin/sh\nIFS= read -r line\n"
                         "id=$(printf '%s' \"$line\" | sed 's/.*\"id\":\"\\([^\"]*\\)\".*/\\1/')\n"
                      << body << "\n";
  fs::permissions(host, fs::perms::owner_all);
  return host;
}

std::optional<QJsonObject> runScripted(const std::string& body) {
  ScratchDir dir;
  return runPermissionHost(scriptedHost(dir.path, body).string());
}

const std::string kGranted =
    R"({"accessibility":{"granted":true},"screenCapture":{"granted":false}})";

// An answer padded with spaces to exactly `size` bytes (the line feed included).
std::string paddedAnswer(std::size_t size) {
  return "body='{\"id\":\"'$id'\",\"result\":{\"permissions\":" + kGranted +
         "}}'\nprintf '%s' \"$body\"\nhead -c $(( " + std::to_string(size) +
         " - ${#body} - 1 )) /dev/zero | tr '\\0' ' '\necho";
}

}  // namespace

TEST(PermissionHost, RealHostAnswersForTheSimulatedDesktop) {
  ScratchDir dir;
  const fs::path description = dir.path / "desktop.json";
  std::ofstream(description) << R"({"permissions":{"accessibility":true,"screenCapture":false}})";
  setenv("HALVIX_SIM_DESKTOP", description.c_str(), 1);
  std::optional<pid_t> started, ended;
  const auto permissions = runPermissionHost(
      std::string(HALVIX_BUNDLE_CONTENTS) + "/MacOS/halvix-desktop", [&](pid_t pid) { started = pid; },
      [&](pid_t pid) { ended = pid; });
  unsetenv("HALVIX_SIM_DESKTOP");
  ASSERT_TRUE(permissions.has_value());
  EXPECT_EQ(grantsFrom(permissions), (PermissionMap{{"accessibility", true}, {"screenCapture", false}}));
  ASSERT_TRUE(started.has_value());
  EXPECT_EQ(started, ended);
}

TEST(PermissionHost, FaultyAnswersLeaveThePermissionsUnknown) {
  const std::string grants = kGranted;
  const struct {
    const char* name;
    std::string body;
    PermissionMap expected;
  } cases[] = {
      {"well formed", "echo '{\"id\":\"'$id'\",\"result\":{\"permissions\":" + grants + "}}'",
       {{"accessibility", true}, {"screenCapture", false}}},
      {"other id", "echo '{\"id\":\"ABC\",\"result\":{\"permissions\":" + grants + "}}'", {}},
      {"error member", "echo '{\"id\":\"'$id'\",\"error\":{\"code\":\"X\"},\"result\":{\"permissions\":" + grants + "}}'", {}},
      {"no result", "echo '{\"id\":\"'$id'\"}'", {}},
      {"result not an object", "echo '{\"id\":\"'$id'\",\"result\":[]}'", {}},
      {"exit 3", "echo '{\"id\":\"'$id'\",\"result\":{\"permissions\":" + grants + "}}'; exit 3", {}},
      {"two objects", "echo '{\"id\":\"'$id'\",\"result\":{}}'; echo '{}'", {}},
      {"not JSON", "echo 'permission denied'", {}},
      {"silent", "true", {}},
      {"granted as text",
       "echo '{\"id\":\"'$id'\",\"result\":{\"permissions\":{\"accessibility\":{\"granted\":\"true\"},"
       "\"screenCapture\":{\"granted\":true}}}}'",
       {{"screenCapture", true}}},
      {"granted as a number",
       "echo '{\"id\":\"'$id'\",\"result\":{\"permissions\":{\"accessibility\":{\"granted\":1},"
       "\"screenCapture\":false}}}'",
       {}},
      {"exactly 65536 bytes", paddedAnswer(65536), {{"accessibility", true}, {"screenCapture", false}}},
      {"65537 bytes", paddedAnswer(65537), {}},
      {"a megabyte, drained", paddedAnswer(1 << 20), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(grantsFrom(runScripted(c.body)), c.expected);
  }
}

TEST(PermissionHost, MissingOrUnstartableHostIsUnknown) {
  ScratchDir dir;
  EXPECT_FALSE(runPermissionHost((dir.path / "halvix-desktop").string()).has_value());
  const fs::path notExecutable = dir.path / "plain";
  std::ofstream(notExecutable) << "#!/bin/sh\necho {}\n";
  EXPECT_FALSE(runPermissionHost(notExecutable.string()).has_value());
}

TEST(PermissionHost, TheRequestIsOneCompactLineAndNoOtherDescriptorReachesTheHost) {
  ScratchDir dir;
  const fs::path seen = dir.path / "seen";
  const fs::path fds = dir.path / "fds";
  // A descriptor of the launcher left inheritable: the host must not get it.
  int leak[2];
  ASSERT_EQ(pipe(leak), 0);
  struct stat leakStat{};
  fstat(leak[0], &leakStat);
  const std::string leakName = "pipe:[" + std::to_string(leakStat.st_ino) + "]";
  // The host records its request and its open descriptors, then answers.
  const auto permissions = runPermissionHost(
      scriptedHost(dir.path, "printf '%s' \"$line\" > " + seen.string() + "\nls -l /proc/$$/fd > " + fds.string() +
                                 "\necho '{\"id\":\"'$id'\",\"result\":{\"permissions\":{}}}'")
          .string());
  close(leak[0]);
  close(leak[1]);
  ASSERT_TRUE(permissions.has_value());
  std::ifstream in(seen);
  const std::string line((std::istreambuf_iterator<char>(in)), {});
  const QJsonObject request = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
  EXPECT_EQ(request.value("method").toString(), "permission_status");
  EXPECT_EQ(request.value("params").toObject(), QJsonObject{});
  EXPECT_EQ(request.size(), 3);
  const QString id = request.value("id").toString();
  EXPECT_EQ(id.size(), 36);
  EXPECT_EQ(id, id.toUpper());
  // Standard error is the null device, and the inheritable pipe did not reach the host.
  std::ifstream fdList(fds);
  std::string entry;
  bool sawStandardError = false;
  while (std::getline(fdList, entry)) {
    const auto arrow = entry.find(" -> ");
    if (arrow == std::string::npos) continue;
    const std::string target = entry.substr(arrow + 4);
    const std::string before = entry.substr(0, arrow);
    if (before.substr(before.rfind(' ') + 1) == "2") {
      sawStandardError = true;
      EXPECT_EQ(target, "/dev/null");
    }
    EXPECT_NE(target, leakName);
  }
  EXPECT_TRUE(sawStandardError);
}

TEST(PermissionHost, DocumentsAccessFromTheFolderProbe) {
  ScratchDir home;
  EXPECT_EQ(probeDocuments(QString::fromStdString(home.path.string())), TriState{}) << "missing folder";
  fs::create_directory(home.path / "Documents");
  EXPECT_EQ(probeDocuments(QString::fromStdString(home.path.string())), TriState{true});
  // Tests run as root, so a refusal is injected through the errno reading.
  EXPECT_EQ(documentsAccessFromErrno(EPERM), TriState{false});
  EXPECT_EQ(documentsAccessFromErrno(EACCES), TriState{false});
  EXPECT_EQ(documentsAccessFromErrno(ENOENT), TriState{});
  EXPECT_EQ(documentsAccessFromErrno(ENOTDIR), TriState{});
}
