// The real launcher on a real X server (Xvfb, 1440 x 900, black root): its main window is mapped at the size
// rule's 920 x 760, centred, and shows the shell rather than an empty frame; as the sandbox client against the
// fake relay on 127.0.0.1 its flight home shows the relay's calls and paces its requests.
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <filesystem>
#include <thread>

#include "shell/core/LauncherBuild.h"
#include "support/ChildProcess.h"
#include "support/RelayFixture.h"
#include "support/TempBundle.h"
#include "support/XvfbServer.h"

namespace {

using namespace testing_support;

// The bounding box of the pixels that are not the black root window.
QRect drawnArea(const QImage& image) {
  QRect box;
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if ((line[x] & 0xFFFFFF) != 0) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

TEST(LauncherOnXvfb, MainWindowIsMappedAtTheRuleSizeAndShowsTheShell) {
  if (const auto missing = xvfbToolsMissing()) GTEST_SKIP() << *missing;
  TempBundle bundle;
  bundle.writeScenario({});
  XvfbServer server;
  ASSERT_TRUE(server.started()) << "Xvfb did not start";
  const std::string display = server.display();

  ChildProcess launcher({bundle.launcher().string()},
                        bundle.env({{"DISPLAY", display}, {"QT_QPA_PLATFORM", "xcb"}, {"XDG_RUNTIME_DIR", bundle.tmp().string()}}));
  const std::string shot = (bundle.scratch() / "screen.png").string();
  QImage image;
  QRect area;
  // Poll the screen until the window is drawn (a loaded machine may take a while).
  for (int attempt = 0; attempt < 60; ++attempt) {
    ASSERT_TRUE(launcher.stillRunningAfter(std::chrono::milliseconds(500))) << "the launcher ended";
    const ProcessResult grab = runProcess({"/usr/bin/import", "-display", display, "-window", "root", shot});
    if (grab.status != 0 || !image.load(QString::fromStdString(shot))) continue;
    image = image.convertToFormat(QImage::Format_RGB32);
    area = drawnArea(image);
    if (area.size() == QSize(920, 760)) break;
  }
  EXPECT_EQ(area, QRect((1440 - 920) / 2, (900 - 760) / 2, 920, 760));
  // Not an empty frame: the title strip, the sidebar's texts and the page draw many different colours.
  QSet<QRgb> colours;
  for (int y = area.top(); y <= area.bottom(); y += 2) {
    for (int x = area.left(); x <= area.right(); x += 2) colours.insert(image.pixel(x, y));
  }
  EXPECT_GT(colours.size(), 30);
  launcher.finish(std::chrono::milliseconds(0));
}

// A relay event of the one conversation, `ago` seconds before the fake's now.
QJsonObject relayEvent(const QString& id, const QString& phase, const QString& tool, int ago) {
  QJsonObject event{{"id", "e-" + id}, {"callId", id},      {"conversationId", "v1"}, {"bindingId", "b1"},
                    {"linkId", "l1"},  {"op", "read"},      {"phase", phase},         {"clientId", "c1"},
                    {"machineId", "m-self"}, {"tool", tool}, {"ts", QStringLiteral("$now-%1s").arg(ago)}};
  if (phase == "error") event.insert("failedAt", "dispatch");
  return event;
}

// Pixels close to `colour` inside `area`.
int pixelsNear(const QImage& image, const QRect& area, QRgb colour) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (std::abs(qRed(p) - qRed(colour)) + std::abs(qGreen(p) - qGreen(colour)) + std::abs(qBlue(p) - qBlue(colour)) < 40)
        ++count;
    }
  }
  return count;
}

TEST(LauncherOnXvfb, SandboxClientShowsTheRelaysCallsAndPacesItsRequests) {
  if (const auto missing = xvfbToolsMissing()) GTEST_SKIP() << *missing;
  const QJsonObject topology = QJsonDocument::fromJson(R"({
    "selfMachineId": "m-self", "generatedAt": "$now",
    "clients": [{"id": "c1", "name": "Client A", "label": "alice", "connected": true, "trust": "verified"},
                {"id": "c2", "name": "Client B", "label": "bob", "connected": true, "trust": "verified"}],
    "machines": [{"id": "m-self", "name": "Mac", "online": true, "isSelf": true}],
    "conversations": [{"id": "v1", "clientId": "c1", "lane": 0, "state": "active"}],
    "bindings": [{"id": "b1", "machineId": "m-self", "kind": "folder", "label": "proj", "state": "active"}],
    "links": [{"id": "l1", "conversationId": "v1", "bindingId": "b1", "state": "active"}],
    "phaseSupport": {"acked": true, "started": true, "delivered": true}
  })").object();
  QJsonArray events;
  for (int i = 0; i < 6; ++i)
    events.append(relayEvent(QStringLiteral("k%1").arg(i), i % 2 ? "error" : "started", "observe", 6 - i));
  // The first poll brings the calls; every later one is a 3 s long poll without news.
  const QJsonObject first{{"json", QJsonObject{{"cursor", "c1"}, {"events", events}}}};
  const QJsonObject quiet{{"json", QJsonObject{{"cursor", "c2"}, {"events", QJsonArray{}}}}, {"hold_ms", 3000}};
  FakeRelay relay(QJsonObject{{"routes", QJsonArray{route("/api/desktop/topology", {answerJson(topology)}),
                                                    route("/api/desktop/events", {first, quiet})}}});
  CredentialFiles files;
  files.writeConfig(QStringLiteral("ws://127.0.0.1:%1/x").arg(relay.port()));

  BundleOptions options;
  options.identifier = LauncherBuild::kSandboxIdentifier;
  TempBundle bundle(options);
  bundle.writeScenario({});
  XvfbServer server;
  ASSERT_TRUE(server.started()) << "Xvfb did not start";
  const std::string display = server.display();
  ChildProcess launcher({bundle.launcher().string()},
                        bundle.env({{"DISPLAY", display},
                                    {"QT_QPA_PLATFORM", "xcb"},
                                    {"XDG_RUNTIME_DIR", bundle.tmp().string()},
                                    {"HALVIX_SANDBOX_CLIENT", "1"},
                                    {"HALVIX_WORK_DIRECTORY", files.root().toStdString()}}));

  // The screen once the feed shows the calls: failed dispatches draw their result in the error colour (of
  // either appearance). The feed sits at the bottom of the page, right of the sidebar, above the status bar.
  const std::string shot = (bundle.scratch() / "flight-home.png").string();
  const QRect window((1440 - 920) / 2, (900 - 760) / 2, 920, 760);
  const QRect feed(window.left() + 230, window.top() + 540, 690, 190);
  QImage image;
  int errorPixels = 0;
  for (int attempt = 0; attempt < 60 && errorPixels < 40; ++attempt) {
    ASSERT_TRUE(launcher.stillRunningAfter(std::chrono::milliseconds(500))) << "the launcher ended";
    const ProcessResult grab = runProcess({"/usr/bin/import", "-display", display, "-window", "root", shot});
    if (grab.status != 0 || !image.load(QString::fromStdString(shot))) continue;
    image = image.convertToFormat(QImage::Format_RGB32);
    errorPixels = pixelsNear(image, feed, qRgb(0xF0, 0x5D, 0x5E)) + pixelsNear(image, feed, qRgb(0xB3, 0x26, 0x1E));
  }
  EXPECT_GE(errorPixels, 40) << "no failed call in the feed; the screen is in " << shot;
  if (const char* keep = std::getenv("HALVIX_XVFB_SHOT")) std::filesystem::copy_file(shot, keep, std::filesystem::copy_options::overwrite_existing);

  // Snapshots 10 to 11 s apart (a loaded machine may stretch the 1 s step), and long polls one at a time. The
  // first poll's calls are newer than the first snapshot, so the page asks for a second one at its next step.
  ASSERT_TRUE(runUntil([&] { return relay.requests("/api/desktop/topology").size() >= 4; }, std::chrono::seconds(60)));
  const auto snapshots = relay.requests("/api/desktop/topology");
  for (std::size_t i = 2; i < snapshots.size(); ++i) {
    const double gap = (snapshots[i]["at"].toDouble() - snapshots[i - 1]["at"].toDouble()) / 1000;
    EXPECT_GE(gap, 9.9) << "snapshot " << i;
    EXPECT_LE(gap, 14) << "snapshot " << i;
  }
  const auto polls = relay.requests("/api/desktop/events");
  ASSERT_GE(polls.size(), 3u);
  for (std::size_t i = 2; i < polls.size(); ++i)
    EXPECT_GE(polls[i]["at"].toDouble() - polls[i - 1]["at"].toDouble(), 2900) << "a poll started while one was held";
  launcher.finish(std::chrono::milliseconds(0));
}

}  // namespace
