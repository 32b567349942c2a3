// One launcher per user: a second start of the real launcher asks the running one to show its window and
// ends, also when both start at the same instant; the socket takes nothing but that one message, and lives
// where a socket's path fits whatever TMPDIR is. launcher_desktop_xvfb_test starts two launchers with a long
// TMPDIR on an X server.
#include <gtest/gtest.h>

#include <QLocalSocket>
#include <QTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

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

// A path of exactly `bytes` bytes in `directory`.
std::string pathOfLength(const fs::path& directory, std::size_t bytes) {
  const std::string base = directory.string() + "/";
  return base + std::string(bytes - base.size(), 's');
}

// A private folder for sockets with a short path, whatever TMPDIR is.
fs::path privateFolder(const TempBundle& bundle, const char* name) {
  const fs::path folder = bundle.scratch() / name;
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::owner_all);
  return folder;
}

// Whether a client gets a connection there (the listener's backlog takes it without an event loop).
bool accepts(const QString& socketPath) {
  QLocalSocket client;
  client.connectToServer(socketPath);
  return client.waitForConnected(5000);
}

// Each case listens for real: Qt refuses 107 bytes although sun_path holds 108, and a start whose socket in
// TMPDIR would be too long listens in the per-user directory under /tmp instead.
TEST(InstanceSocket, ListensWhereThePathFitsAndElseInThePerUserDirectory) {
  ensureApplication();
  TempBundle bundle;
  const fs::path sockets = privateFolder(bundle, "s");
  // Its own identifier, so that its socket in the shared per-user directory is its own.
  const QString identifier = QStringLiteral("com.halvix.cli.t%1").arg(getpid());
  const std::string file = "/launcher-" + identifier.toStdString() + ".sock";
  const std::string suffix = "/halvix-" + std::to_string(geteuid()) + file;
  const std::string perUser = "/tmp/halvix-" + std::to_string(geteuid()) + file;
  ASSERT_EQ(InstanceChannel::maximumSocketPathBytes(), 106);
  for (const std::size_t bytes : {std::size_t(106), std::size_t(107), std::size_t(108)}) {
    SCOPED_TRACE(bytes);
    const bool fits = bytes <= 106;
    {
      InstanceChannel channel;
      const QString path = QString::fromStdString(pathOfLength(sockets, bytes));
      EXPECT_EQ(channel.listen(path), fits) << channel.failure().toStdString();
      if (fits) {
        EXPECT_TRUE(accepts(path));
      }
    }
    // A start whose socket in TMPDIR would have exactly this length.
    const fs::path tmpdir = pathOfLength(bundle.scratch(), bytes - suffix.size());
    fs::create_directories(tmpdir);
    const EnvScope scope("TMPDIR", tmpdir.string());
    const QStringList places = InstanceChannel::socketPlaces(identifier);
    const std::string expected = fits ? tmpdir.string() + suffix : perUser;
    EXPECT_EQ(places.first().toStdString(), expected);
    EXPECT_EQ(places.last().toStdString(), perUser);
    InstanceChannel channel;
    EXPECT_EQ(channel.askOrListen(places), InstanceChannel::Start::listening) << channel.failure().toStdString();
    EXPECT_EQ(channel.socketPathTried().toStdString(), expected);
    EXPECT_TRUE(accepts(channel.socketPathTried()));
  }
}

// The socket's name in TMPDIR is taken by a folder, so listening there fails: the first start listens in the
// per-user directory, and the next start, failing the same way, finds it there.
TEST(InstanceSocket, AStartThatCannotListenInTmpdirAnswersFromThePerUserDirectory) {
  ensureApplication();
  TempBundle bundle;
  const QString identifier = QStringLiteral("com.halvix.cli.f%1").arg(getpid());
  const EnvScope scope("TMPDIR", bundle.tmp().string());
  const QStringList places = InstanceChannel::socketPlaces(identifier);
  ASSERT_EQ(places.size(), 2);
  fs::create_directories(places.first().toStdString());
  fs::permissions(fs::path(places.first().toStdString()).parent_path(), fs::perms::owner_all);

  InstanceChannel first;
  int shown = 0;
  first.setShowHandler([&] { ++shown; });
  ASSERT_EQ(first.askOrListen(places), InstanceChannel::Start::listening) << first.failure().toStdString();
  EXPECT_EQ(first.socketPathTried(), places.last());

  std::atomic<bool> done = false;
  InstanceChannel::Start second = InstanceChannel::Start::withoutChannel;
  std::thread starting([&] {
    InstanceChannel channel;
    second = channel.askOrListen(places);
    done = true;
  });
  EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 30000));
  starting.join();
  EXPECT_EQ(second, InstanceChannel::Start::anotherLauncherAnswers);
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown == 1; }, 5000)) << "the running one was not asked to show";
}

// Nothing takes the name of a socket a launcher listens on, even when it does not answer at once.
TEST(InstanceSocket, ASocketALauncherListensOnIsNeverTakenOver) {
  ensureApplication();
  TempBundle bundle;
  const QString path = QString::fromStdString((privateFolder(bundle, "s") / "launcher-x.sock").string());
  InstanceChannel first;
  ASSERT_TRUE(first.listen(path)) << first.failure().toStdString();
  struct stat before {};
  ASSERT_EQ(stat(path.toLocal8Bit().constData(), &before), 0);

  InstanceChannel second;
  EXPECT_FALSE(second.listen(path));
  EXPECT_TRUE(second.failure().contains(QStringLiteral("another launcher answers there"))) << second.failure().toStdString();
  struct stat after {};
  ASSERT_EQ(stat(path.toLocal8Bit().constData(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the socket file was replaced";
  EXPECT_TRUE(first.isListening());
}

TEST(InstanceSocket, ListeningInADirectoryOthersCanEnterFailsAndSaysWhy) {
  ensureApplication();
  TempBundle bundle;
  const fs::path shared = bundle.scratch() / "shared";
  fs::create_directories(shared);
  fs::permissions(shared, fs::perms(0755));
  InstanceChannel channel;
  EXPECT_FALSE(channel.listen(QString::fromStdString((shared / "launcher-x.sock").string())));
  EXPECT_TRUE(channel.failure().contains(QStringLiteral("not private"))) << channel.failure().toStdString();
  EXPECT_FALSE(fs::exists(shared / "launcher-x.sock"));
}

// Two starts of the real launcher at the same instant: one ends at once with status 0, the other keeps
// running and answers later starts.
TEST(LauncherStarts, TwoAtTheSameInstantLeaveOneLauncher) {
  ensureApplication();
  TempBundle bundle;
  bundle.writeScenario({scripted({"app-control", "--action", "status"}, replyOnly(R"({"running":true})")),
                        scripted({"app-control", "--action", "quit"}, replyOnly("{}"))});
  const EnvScope tmp("TMPDIR", bundle.tmp().string());
  const QString socketPath = InstanceChannel::socketPath(QStringLiteral("com.halvix.cli"));
  const auto environment = bundle.env({{"QT_QPA_PLATFORM", "offscreen"}});
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::array<std::unique_ptr<ChildProcess>, 2> starts;
    for (auto& start : starts) start = std::make_unique<ChildProcess>(std::vector<std::string>{bundle.launcher().string()}, environment);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (starts[0]->stillRunningAfter(std::chrono::milliseconds(10)) && starts[1]->stillRunningAfter(std::chrono::milliseconds(0)) &&
           std::chrono::steady_clock::now() < deadline) {
    }
    const int ended = starts[0]->stillRunningAfter(std::chrono::milliseconds(0)) ? 1 : 0;
    const ProcessResult second = starts[ended]->finish(std::chrono::seconds(0));
    ASSERT_TRUE(second.exited) << "neither start ended: two launchers run";
    EXPECT_EQ(second.status, 0) << second.err;
    // The other one is the launcher: it answers once it has started.
    ChildProcess& first = *starts[1 - ended];
    bool answering = false;
    while (!answering && first.stillRunningAfter(std::chrono::milliseconds(0)) && std::chrono::steady_clock::now() < deadline)
      answering = InstanceChannel::askRunningToShow(socketPath);
    EXPECT_TRUE(answering) << "the remaining launcher neither answered nor ended";
    kill(first.pid(), SIGTERM);
    const ProcessResult remaining = first.finish(std::chrono::seconds(60));
    EXPECT_TRUE(remaining.exited);
    EXPECT_EQ(remaining.status, 0);
    EXPECT_EQ(remaining.err.find("cannot answer later starts"), std::string::npos) << remaining.err;
  }
}

}  // namespace
