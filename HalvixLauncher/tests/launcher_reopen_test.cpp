// One launcher per user: a second start of the real launcher asks the running one to show its window and
// ends; the socket takes nothing but that one message, and lives where a socket's path fits whatever TMPDIR
// is. launcher_desktop_xvfb_test starts two launchers with a long TMPDIR on an X server.
#include <gtest/gtest.h>

#include <QLocalSocket>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "KitTestSupport.h"
#include "shell/core/InstanceChannel.h"
#include "support/ChildProcess.h"
#include "support/RecordingAreas.h"
#include "support/TempBundle.h"

namespace fs = std::filesystem;

namespace {

using namespace testing_support;

class LauncherReopen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ensureApplication(); }
  void SetUp() override {
    bundle.writeScenario({});
    rig.launcher->applicationDidFinishLaunching();
    ASSERT_TRUE(rig.launcher->listenForReopen(socketPath));
    window = rig.launcher->window();
    window->close();
    ASSERT_FALSE(window->isVisible());
  }

  // Runs the real launcher while this process keeps serving its socket.
  ProcessResult startSecondLauncher() {
    ChildProcess second({bundle.launcher().string()}, bundle.env({{"QT_QPA_PLATFORM", "offscreen"}}));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (second.stillRunningAfter(std::chrono::milliseconds(20)) && std::chrono::steady_clock::now() < deadline)
      QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return second.finish(std::chrono::seconds(5));
  }

  TempBundle bundle;
  EnvScope tmp{"TMPDIR", bundle.tmp().string()};
  QString socketPath = InstanceChannel::socketPath(QStringLiteral("com.halvix.cli"));
  LauncherRig rig;
  QWidget* window = nullptr;
};

TEST_F(LauncherReopen, SecondStartShowsTheHiddenWindowAndEnds) {
  const ProcessResult second = startSecondLauncher();
  EXPECT_TRUE(second.exited);
  EXPECT_EQ(second.status, 0);
  EXPECT_TRUE(window->isVisible());
  // The socket lives in the user's private directory.
  struct stat info {};
  ASSERT_EQ(stat(QFileInfo(socketPath).path().toLocal8Bit().constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(LauncherReopen, AnyOtherMessageIsIgnored) {
  for (const QByteArray& message : {QByteArray("hide\n"), QByteArray("show"), QByteArray("shows\n"), QByteArray("show\nshow\n"),
                                    QByteArray("SHOW\n")}) {
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write(message);
    socket.flush();
    // Wait until the server dropped the connection (or, for a short message, gave up on it).
    for (int i = 0; i < 300 && socket.state() == QLocalSocket::ConnectedState; ++i) {
      QCoreApplication::processEvents();
      socket.waitForDisconnected(10);
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->isVisible()) << message.toStdString();
  }
}

TEST_F(LauncherReopen, StartsNormallyWhenTheSocketIsLeftOverFromAnEndedLauncher) {
  // A launcher that ended without removing its socket: nobody answers, so a new start runs the application.
  rig.launcher.reset();
  const QByteArray path = socketPath.toLocal8Bit();
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  close(fd);
  ChildProcess first({bundle.launcher().string()}, bundle.env({{"QT_QPA_PLATFORM", "offscreen"}}));
  // It takes the stale socket's place and answers there once it has started; a start can keep its event loop
  // busy for longer than a second start waits for the answer (seconds in a sanitizer build).
  bool answering = false;
  for (int i = 0; i < 120 && !answering && first.stillRunningAfter(std::chrono::milliseconds(500)); ++i)
    answering = InstanceChannel::askRunningToShow(socketPath);
  ASSERT_TRUE(answering) << "the new launcher neither answered nor ended";
  // And it answers the next start.
  const ProcessResult second = runProcess({bundle.launcher().string()}, bundle.env({{"QT_QPA_PLATFORM", "offscreen"}}),
                                          std::chrono::seconds(60));
  EXPECT_TRUE(second.exited);
  EXPECT_EQ(second.status, 0);
  first.finish(std::chrono::milliseconds(0));
}

TEST(InstanceSocket, LivesInTheTemporaryDirectoryUnlessItsPathIsTooLongForASocket) {
  const std::string fallback = "/tmp/halvix-" + std::to_string(geteuid());
  const std::string suffix = "/halvix-" + std::to_string(geteuid()) + "/launcher-com.halvix.cli.sock";
  const int limit = InstanceChannel::maximumSocketPathBytes();
  ASSERT_EQ(limit, 107);
  // TMPDIR values whose socket path is exactly at the limit, one byte over it, and far over it.
  const std::string atLimit = "/" + std::string(std::size_t(limit) - suffix.size() - 1, 'a');
  const struct {
    std::string tmpdir;
    std::string expected;
  } cases[] = {
      {"/var/tmp", "/var/tmp" + suffix},
      {atLimit, atLimit + suffix},
      {atLimit + "b", fallback + "/launcher-com.halvix.cli.sock"},
      {"/" + std::string(149, 'c'), fallback + "/launcher-com.halvix.cli.sock"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tmpdir.size());
    EnvScope tmpdir("TMPDIR", c.tmpdir);
    const QString path = InstanceChannel::socketPath(QStringLiteral("com.halvix.cli"));
    EXPECT_EQ(path.toStdString(), c.expected);
    EXPECT_LE(path.toLocal8Bit().size(), limit);
  }
}

TEST(InstanceSocket, ListeningInADirectoryOthersCanEnterFailsAndSaysWhy) {
  ensureApplication();
  TempBundle bundle;
  const fs::path shared = bundle.scratch() / "shared";
  fs::create_directories(shared);
  fs::permissions(shared, fs::perms(0755));
  InstanceChannel channel;
  QString failure;
  EXPECT_FALSE(channel.listen(QString::fromStdString((shared / "launcher-x.sock").string()), [] {}, &failure));
  EXPECT_TRUE(failure.contains(QStringLiteral("not private"))) << failure.toStdString();
  EXPECT_FALSE(fs::exists(shared / "launcher-x.sock"));
}

}  // namespace
