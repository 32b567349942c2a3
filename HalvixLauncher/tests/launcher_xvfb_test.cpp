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

#include "home/FlightHomePage.h"
#include "shell/core/LauncherBuild.h"
#include "shell/core/ShellGeometry.h"
#include "support/ChildProcess.h"
#include "support/RelayFixture.h"
#include "support/TempBundle.h"

#include "VirtualDisplay.h"
#include "XScreen.h"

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

// A private X server with a client on it; a failed start fails the test.
struct XvfbScreen {
  XvfbScreen() { EXPECT_TRUE(server.running() && screen.connected()) << "Xvfb did not start"; }
  const std::string& name() const { return server.name(); }
  // The whole screen, written to `shot` too; false when the grab failed.
  bool grab(const std::string& shot, QImage& image) const {
    image = screen.grab();
    return !image.isNull() && image.save(QString::fromStdString(shot));
  }

  VirtualDisplay server;
  XScreen screen{server.name()};
};

bool xvfbMissing() { return !VirtualDisplay::available(); }

TEST(LauncherOnXvfb, MainWindowIsMappedAtTheRuleSizeAndShowsTheShell) {
  if (xvfbMissing()) GTEST_SKIP() << "Xvfb is missing (scripts/setup installs it)";
  TempBundle bundle;
  bundle.writeScenario({});
  XvfbScreen x;

  ChildProcess launcher({bundle.launcher().string()},
                        bundle.env({{"DISPLAY", x.name()}, {"QT_QPA_PLATFORM", "xcb"}, {"XDG_RUNTIME_DIR", bundle.tmp().string()}}));
  QImage image;
  QRect area;
  // Poll the screen until the window is drawn (a loaded machine may take a while).
  for (int attempt = 0; attempt < 60; ++attempt) {
    ASSERT_TRUE(launcher.stillRunningAfter(std::chrono::milliseconds(500))) << "the launcher ended";
    image = x.screen.grab();
    if (image.isNull()) continue;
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

// The sandbox client against the fake relay (127.0.0.1) on its own Xvfb: the relay answers `topology` and the
// event polls in turn, the launcher runs from a temporary bundle with the relay's credential.
struct SandboxOnXvfb {
  SandboxOnXvfb(const QJsonObject& topology, const QJsonArray& eventAnswers)
      : relay(QJsonObject{{"routes", QJsonArray{route("/api/desktop/topology", {answerJson(topology)}),
                                                route("/api/desktop/events", eventAnswers)}}}),
        bundle(sandboxBundle()) {
    files.writeConfig(QStringLiteral("ws://127.0.0.1:%1/x").arg(relay.port()));
    bundle.writeScenario({});
    launcher = std::make_unique<ChildProcess>(
        std::vector<std::string>{bundle.launcher().string()},
        bundle.env({{"DISPLAY", x.name()},
                    {"QT_QPA_PLATFORM", "xcb"},
                    {"XDG_RUNTIME_DIR", bundle.tmp().string()},
                    {"HALVIX_SANDBOX_CLIENT", "1"},
                    {"HALVIX_WORK_DIRECTORY", files.root().toStdString()}}));
  }
  ~SandboxOnXvfb() { launcher->finish(std::chrono::milliseconds(0)); }
  static BundleOptions sandboxBundle() {
    BundleOptions options;
    options.identifier = LauncherBuild::kSandboxIdentifier;
    return options;
  }
  // The whole screen, written to `shot` in the bundle's scratch folder too; false when the grab failed.
  bool grab(const std::string& name, QImage& image) const { return x.grab((bundle.scratch() / name).string(), image); }

  FakeRelay relay;
  CredentialFiles files;
  TempBundle bundle;
  XvfbScreen x;
  std::unique_ptr<ChildProcess> launcher;
};

TEST(LauncherOnXvfb, SandboxClientShowsTheRelaysCallsAndPacesItsRequests) {
  if (xvfbMissing()) GTEST_SKIP() << "Xvfb is missing (scripts/setup installs it)";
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
  SandboxOnXvfb run(topology, {first, quiet});
  FakeRelay& relay = run.relay;

  // The screen once the feed shows the calls: failed dispatches draw their result in the error colour (of
  // either appearance). The feed sits at the bottom of the page, right of the sidebar, above the status bar.
  const std::string shot = (run.bundle.scratch() / "flight-home.png").string();
  const QRect window((1440 - 920) / 2, (900 - 760) / 2, 920, 760);
  const QRect feed(window.left() + 230, window.top() + 540, 690, 190);
  QImage image;
  int errorPixels = 0;
  for (int attempt = 0; attempt < 60 && errorPixels < 40; ++attempt) {
    ASSERT_TRUE(run.launcher->stillRunningAfter(std::chrono::milliseconds(500))) << "the launcher ended";
    if (!run.grab("flight-home.png", image)) continue;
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
}

// Pixels of pure black inside `area`: the root's colour, and what the clear pixels of a translucent window show
// on an X server without a compositing manager.
int blackPixels(const QImage& image, const QRect& area) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) count += (image.pixel(x, y) & 0xFFFFFF) == 0;
  }
  return count;
}

TEST(LauncherOnXvfb, TheChecksPopoverOpensUnderItsButtonWithoutABlackBoxAroundIt) {
  if (xvfbMissing()) GTEST_SKIP() << "Xvfb is missing (scripts/setup installs it)";
  const QJsonObject topology = QJsonDocument::fromJson(R"({
    "selfMachineId": "m-self", "generatedAt": "$now", "clients": [],
    "machines": [{"id": "m-self", "name": "Mac", "online": true, "isSelf": true}],
    "conversations": [], "bindings": [], "links": []
  })").object();
  const QJsonObject quiet{{"json", QJsonObject{{"cursor", "c1"}, {"events", QJsonArray{}}}}, {"hold_ms", 3000}};
  SandboxOnXvfb run(topology, {quiet});
  const QRect window((1440 - 920) / 2, (900 - 760) / 2, 920, 760);
  QImage before;
  for (int attempt = 0; attempt < 60; ++attempt) {
    ASSERT_TRUE(run.launcher->stillRunningAfter(std::chrono::milliseconds(500))) << "the launcher ended";
    if (run.grab("checks.png", before) && drawnArea(before) == window) break;
  }
  ASSERT_EQ(drawnArea(before), window);
  ASSERT_EQ(blackPixels(before, window), 0);

  // The check button sits at the header's right end, 20 pt in; its right part is 30 pt from the window's edge.
  const QPoint button(window.right() - 30,
                      window.top() + int(ShellGeometry::kTitleStripHeight + FlightHomePage::kHeaderHeight / 2));
  run.x.screen.click(button);
  // The popover's body covers what lay under the button; around it and its arrow no black shows.
  const QRect underButton(button.x() - 400, button.y() + 80, 360, 400);
  QImage after;
  int changed = 0;
  for (int attempt = 0; attempt < 40 && changed < underButton.width() * underButton.height() / 4; ++attempt) {
    ASSERT_TRUE(run.launcher->stillRunningAfter(std::chrono::milliseconds(250))) << "the launcher ended";
    if (!run.grab("checks.png", after)) continue;
    changed = 0;
    for (int y = underButton.top(); y <= underButton.bottom(); ++y) {
      for (int x = underButton.left(); x <= underButton.right(); ++x) changed += after.pixel(x, y) != before.pixel(x, y);
    }
  }
  const std::string shot = (run.bundle.scratch() / "checks.png").string();
  EXPECT_GE(changed, underButton.width() * underButton.height() / 4) << "no popover under the check button; see " << shot;
  EXPECT_EQ(blackPixels(after, window), 0) << "black around the popover; see " << shot;
  if (const char* keep = std::getenv("HALVIX_XVFB_SHOT")) std::filesystem::copy_file(shot, keep, std::filesystem::copy_options::overwrite_existing);
}

// The Skills list under the X server's own pointer and keys: a click opens a heading, Down twice chooses the second
// candidate, Space checks it, and "添加已勾选" adds exactly that one through the backend.
TEST(LauncherOnXvfb, TheSkillsListAnswersThePointerAndTheKeys) {
  if (xvfbMissing()) GTEST_SKIP() << "Xvfb is missing (scripts/setup installs it)";
  const auto reply = [](const QStringList& argv, const char* json) { return scripted(argv, {answer({out(QString::fromUtf8(json))})}); };
  TempBundle bundle;
  bundle.writeScenario({
      // Paired, so no pairing card covers the page.
      reply({"pairing-account"}, R"({"status":"PAIRED","account":{"displayName":"Lin"}})"),
      reply({"machine-library", "--action", "list"}, "{}"),
      reply({"machine-library", "--action", "scan", "--after", "0"}, R"({"skills":[
        {"name":"alpha","path":"/s/alpha","source":"Codex","state":"available"},
        {"name":"beta","path":"/s/beta","source":"Codex","state":"available"},
        {"name":"gamma","path":"/s/gamma","source":"Codex","state":"available"}]})"),
      reply({"machine-library", "--action", "add-skill", "--file", "/s/beta"}, "{}"),
  });
  XvfbScreen x;
  ChildProcess launcher({bundle.launcher().string()},
                        bundle.env({{"DISPLAY", x.name()}, {"QT_QPA_PLATFORM", "xcb"}, {"XDG_RUNTIME_DIR", bundle.tmp().string()}}));
  const QRect window((1440 - 920) / 2, (900 - 760) / 2, 920, 760);
  const std::string shot = (bundle.scratch() / "skills.png").string();
  QImage image;
  for (int attempt = 0; attempt < 60 && drawnArea(image) != window; ++attempt) {
    ASSERT_TRUE(launcher.stillRunningAfter(std::chrono::milliseconds(500))) << "the launcher ended";
    x.grab(shot, image);
  }
  ASSERT_EQ(drawnArea(image), window);
  const auto clickAt = [&](int left, int top) { x.screen.click(window.topLeft() + QPoint(left, top)); };
  // Grabs the screen until `shown` holds for it (at most about 20 s).
  const auto screenShows = [&](const std::function<bool(const QImage&)>& shown) {
    for (int attempt = 0; attempt < 80; ++attempt) {
      if (x.grab(shot, image) && shown(image)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return false;
  };
  // Text drawn in a strip of the window: more than a few colours.
  const auto textIn = [&](const QRect& strip) {
    return [strip, window](const QImage& screen) {
      QSet<QRgb> colours;
      for (int y = strip.top(); y <= strip.bottom(); ++y) {
        for (int x = strip.left(); x <= strip.right(); ++x) colours.insert(screen.pixel(window.left() + x, window.top() + y));
      }
      return colours.size() > 8;
    };
  };
  // Skills is the sidebar's second item: 10 pt under the title strip, items 34 pt apart and 32 pt high.
  clickAt(60, int(ShellGeometry::kTitleStripHeight) + 10 + 34 + 16);
  // The list's one heading, Codex, 175 pt below the window's top (the page's heading, the "01" header, the list's
  // 4 pt margin); its entries follow in 48 pt rows.
  ASSERT_TRUE(screenShows(textIn(QRect(270, 168, 80, 14)))) << "no heading in the list; see " << shot;
  clickAt(300, 175);
  ASSERT_TRUE(screenShows(textIn(QRect(270, 190, 80, 30)))) << "the heading did not open; see " << shot;
  for (const char* key : {"Down", "Down", "space"}) {
    x.screen.pressKeys(key);
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
  }
  // "添加已勾选（1）" at the bar's right end turns to the signal colour once something is checked.
  const QRect addSelected(820, 705, 60, 28);
  ASSERT_TRUE(screenShows([&](const QImage& screen) {
    return pixelsNear(screen, addSelected.translated(window.topLeft()), qRgb(0x01, 0xC5, 0xB2)) > addSelected.width() * addSelected.height() / 3;
  })) << "nothing checked; see " << shot;
  if (const char* keep = std::getenv("HALVIX_XVFB_SHOT")) std::filesystem::copy_file(shot, keep, std::filesystem::copy_options::overwrite_existing);
  clickAt(850, 719);
  const QStringList added{"machine-library", "--action", "add-skill", "--file", "/s/beta"};
  EXPECT_TRUE(runUntil([&] { return bundle.callsOf(added) == 1; }, std::chrono::seconds(30)))
      << "beta was not added; the screen before the click is in " << shot;
  int adds = 0;
  for (const QStringList& arguments : bundle.loggedArguments()) adds += arguments.value(2) == QLatin1String("add-skill");
  EXPECT_EQ(adds, 1) << "only the checked candidate is added";
  launcher.finish(std::chrono::milliseconds(0));
}

}  // namespace
