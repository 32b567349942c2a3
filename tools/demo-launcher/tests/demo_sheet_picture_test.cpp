// The window behind a sheet is the window as the screen shows it. For each page of the launcher (its sidebar's
// pages, 设置 at its top and at its end), in the dark and the light look (and two of them at twice the scale), the
// demo's launcher is grabbed from the X server, then the uninstall question is asked over it: outside the question
// and its shadow, the screen then shows the first grab under the sheet's dim, pixel for pixel. So a view that the
// picture behind a sheet leaves out or draws otherwise than the window does (one drawn faded, through an effect)
// fails here, whichever page it is on. Controls drawn faded stand on the pages: the sidebar's marker of the page
// shown, 移除 and 添加已勾选 with nothing ticked, 刷新中… while the background check the test holds back is under way,
// the row of an Edge in a name conflict. Left out: what is seen moving by itself (spinners), and the home page's
// diagram and status bar, which move by the clock and with every poll of the relay.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "DemoLogs.h"
#include "KitTestSupport.h"
#include "LauncherPlaces.h"
#include "Polling.h"
#include "TourActions.h"
#include "VirtualDisplay.h"
#include "XScreen.h"
#include "home/core/FlightPageGeometry.h"
#include "kit/Dialog.h"
#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/SheetHost.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/Palette.h"
#include "shell/core/LifecycleTexts.h"
#include "shell/core/ShellGeometry.h"
#include "support/DemoOnDisplay.h"
#include "topology/core/FlightHubLayout.h"

namespace {

using namespace std::chrono_literals;

const QString kData = QStringLiteral(HALVIX_SOURCE_DIR "/tools/demo-launcher/data");
constexpr int kStrip = int(ShellGeometry::kTitleStripHeight);
// The part of the window a sheet's host covers: all below the title strip (in points).
const QRect kCovered(0, kStrip, LauncherPlaces::windowSize.width(), LauncherPlaces::windowSize.height() - kStrip);

const QStringList kLibraryList{"machine-library", "--action", "list"};

bool write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QJsonObject readJson(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// The demo's data with a relay that holds still (its topology, and no calls) and a backend whose background
// check answers only once `release` exists, so the settings page stays at "刷新中…" with its button faded, and
// whose Edge is in a name conflict, so its row at the page's end stays disabled.
bool writeStillData(const QString& folder, const QString& release) {
  std::error_code failed;
  std::filesystem::create_directories(folder.toStdString(), failed);
  std::filesystem::copy((kData + "/home").toStdString(), (folder + "/home").toStdString(),
                        std::filesystem::copy_options::recursive, failed);
  if (failed || !QFile::copy(kData + "/desktop.json", folder + "/desktop.json")) return false;

  QJsonArray routes;
  for (const QJsonValue route : readJson(kData + "/relay.json").value("routes").toArray())
    if (route.toObject().value("path") == QStringLiteral("/api/desktop/topology")) routes.append(route);
  const QJsonObject noCalls{{"cursor", "c1"}, {"events", QJsonArray{}}};
  routes.append(QJsonObject{
      {"method", "GET"}, {"path", "/api/desktop/events"}, {"answers", QJsonArray{QJsonObject{{"json", noCalls}}}}});

  QJsonObject backend = readJson(kData + "/backend.json");
  QJsonArray commands;
  for (const QJsonValue value : backend.value("commands").toArray()) {
    QJsonObject command = value.toObject();
    const QJsonArray argv = command.value("argv").toArray();
    if (argv == QJsonArray{"browser-connection", "--action", "status"}) {
      QJsonObject answer = command.value("answers")[0].toObject();
      QJsonArray steps = answer.value("steps").toArray();
      QJsonObject json = steps[0].toObject().value("json").toObject();
      QJsonObject edge = json.value("edge").toObject();
      edge.insert("conflict", true);
      json.insert("edge", edge);
      steps[0] = QJsonObject{{"json", json}};
      answer.insert("steps", steps);
      command.insert("answers", QJsonArray{answer});
    }
    if (argv == QJsonArray{"app-control", "--action", "status"}) {
      QJsonArray answers;
      for (const QJsonValue answer : command.value("answers").toArray()) {
        QJsonObject held = answer.toObject();
        QJsonArray steps = held.value("steps").toArray();
        steps.prepend(QJsonObject{{"wait_for_file", release}});
        held.insert("steps", steps);
        answers.append(held);
      }
      command.insert("answers", answers);
    }
    commands.append(command);
  }
  backend.insert("commands", commands);
  return write(folder + "/relay.json", QJsonDocument(QJsonObject{{"routes", routes}}).toJson()) &&
         write(folder + "/backend.json", QJsonDocument(backend).toJson());
}

// The scopes of the sessions the demo's backend lists, whose records the launcher reads for the sidebar's outline.
QStringList sessionScopes() {
  QStringList scopes;
  for (const QJsonValue value : readJson(kData + "/backend.json").value("commands").toArray()) {
    const QJsonObject command = value.toObject();
    if (command.value("argv_prefix").toArray() != QJsonArray{"app-history", "--action", "sessions"}) continue;
    const QJsonObject json = command.value("answers")[0].toObject().value("steps")[0].toObject().value("json").toObject();
    for (const QJsonValue session : json.value("sessions").toArray()) scopes << session.toObject().value("scope").toString();
  }
  return scopes;
}

// The uninstall question's place in the window, in points: measured on a question laid out here with the
// launcher's fonts and texts (the sheet hangs from the strip, centred).
QRect uninstallQuestionPanel() {
  QWidget window;
  window.resize(LauncherPlaces::windowSize);
  const UninstallQuestion question = uninstallQuestion();
  presentDialog(&window, QStringLiteral("trash"), Palette::bad, question.title, question.message,
                QStringLiteral("清理连接"), ActionButtonKind::danger, QStringLiteral("取消"), {});
  const QWidget* sheet = SheetHost::attachedSheet(&window);
  return sheet ? QRect(QPoint((window.width() - sheet->width()) / 2, kStrip), sheet->size()) : QRect();
}

// A sheet's panel with the shadow around it.
QRect withSheetShadow(const QRect& panel) { return panel.adjusted(-20, -16, 20, 28); }

// The home page's stage and status bar, in points of the window.
std::vector<QRect> homeMovingParts() {
  const QPoint page(int(ShellGeometry::kDefaultSidebarWidth) + 1, kStrip);
  const QSize size(LauncherPlaces::windowSize.width() - page.x(), LauncherPlaces::windowSize.height() - page.y());
  const FlightPageFrames frames = flightPageFrames(
      size.width(), size.height(), std::nullopt, flightDiagramMinimumHeight(flightLayoutBottomReserve(false, std::nullopt)));
  const auto inWindow = [&](const KitRect& rect) {
    return QRectF(rect.x, rect.y, rect.width, rect.height).toAlignedRect().translated(page).adjusted(-2, -2, 2, 2);
  };
  return {inWindow(frames.stage), inWindow(frames.statusBar)};
}

// What opening a page works with: the hands on the window, the screen, the window's place, its look and its scale
// (points given to the hands are turned into the window's pixels with `at` and `area`).
struct Visit {
  TourActions& hands;
  const XScreen& screen;
  QRect window;
  Appearance look;
  int scale;
  QPoint at(QPoint point) const { return point * scale; }
  QRect area(const QRect& rect) const { return QRect(rect.topLeft() * scale, rect.size() * scale); }
};

struct Page {
  const char* name;
  // Opens the page from the device page and waits until it stands still.
  std::function<bool(const Visit&)> open;
  // Left out of the comparison besides what is seen moving, in points: parts that move by themselves, but seldom.
  std::vector<QRect> moving = {};
  // Whether the backend's background check is held back (the settings page then shows its buttons faded).
  bool heldCheck = false;
};

// The settings page once the background check it waits for has outlived its watchdog, as its banner says (before
// then the page would change under the sheet). At the scale of one.
bool openSettings(const Visit& visit) {
  if (!visit.hands.clickToChange(LauncherPlaces::settingsItem)) return false;
  // Inside the banner, so that its tint is the ground the text is looked for on.
  const QRect banner(visit.window.left() + 246, visit.window.top() + 116, 640, 30);
  return waitForText(visit.screen, QStringLiteral("权限检查尚未完成"), kitFont(12, KitWeight::regular),
                     toQColor(FlightTheme::text2.resolve(visit.look)), banner)
      .has_value();
}

const Page kPages[] = {
    {"home", [](const Visit& visit) { return !visit.hands.stillPicture(visit.area(TourActions::sidebarArea)).isNull(); },
     homeMovingParts()},
    {"skills",
     [](const Visit& visit) {
       return visit.hands.clickForAnswers(visit.at(LauncherPlaces::skillsItem), {kLibraryList},
                                          visit.area(TourActions::pageArea));
     }},
    {"mcp",
     [](const Visit& visit) {
       return visit.hands.clickForAnswers(visit.at(LauncherPlaces::mcpItem), {kLibraryList},
                                          visit.area(TourActions::pageArea));
     }},
    {"history",
     [](const Visit& visit) {
       return visit.hands.clickToChange(visit.at(LauncherPlaces::historyItem), visit.area(TourActions::pageArea));
     }},
    {"settings", openSettings, {}, true},
    {"settings_end",
     [](const Visit& visit) {
       return openSettings(visit) &&
              visit.hands.scrollPage(LauncherPlaces::settingsScrollToEnd, LauncherPlaces::settingsStill);
     },
     {},
     true},
};

const Page& page(const char* name) {
  return *std::find_if(std::begin(kPages), std::end(kPages),
                       [&](const Page& each) { return std::string(each.name) == name; });
}

struct Case {
  const Page* page;
  Appearance look;
  int scale = 1;
};

std::string caseName(const Case& each) {
  return std::string(each.page->name) + (each.look == Appearance::darkAqua ? "_dark" : "_light") +
         (each.scale == 1 ? "" : "_x" + std::to_string(each.scale));
}
void PrintTo(const Case& each, std::ostream* out) { *out << caseName(each); }

// Every page in both looks; and at twice the scale, where the picture is drawn at two pixels a point, the page with
// faded buttons and the one with the sidebar's marker alone.
std::vector<Case> cases() {
  std::vector<Case> all;
  for (const Page& each : kPages)
    for (const Appearance look : {Appearance::darkAqua, Appearance::aqua}) all.push_back({&each, look});
  all.push_back({&page("mcp"), Appearance::darkAqua, 2});
  all.push_back({&page("home"), Appearance::aqua, 2});
  return all;
}

class PictureBehindASheet : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    // Texts looked for and the question measured are laid out here, offscreen.
    ensureApplication();
    if (!VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is missing (scripts/setup installs it)";
    ASSERT_TRUE(display.running() && screen.connected()) << "Xvfb did not start";
    release = folder.filePath("release-background-check");
    if (!GetParam().page->heldCheck) {
      ASSERT_TRUE(write(release, ""));
    }
    const QString data = folder.filePath("data"), callerHome = folder.filePath("caller");
    ASSERT_TRUE(writeStillData(data, release));
    auto desktop = kdeCallerDesktop(callerHome, GetParam().look);
    ASSERT_TRUE(desktop);
    desktop->push_back({"QT_SCALE_FACTOR", std::to_string(scale())});
    demo.emplace(display.name(), folder.filePath("launcher"), *desktop, LauncherPlaces::windowSize * scale(),
                 QStringList{"--data", data});
    ASSERT_TRUE(demo->waitUntilShown(screen)) << demo->problem;
    hands.emplace(screen, demo->window, demo->launcher, demo->backendLog(), demo->desktopLog());
    // The sidebar's outline is complete once every session's records are in (a session may take its folder from
    // them); before then it can change between the window's picture and the sheet's.
    const QStringList scopes = sessionScopes();
    ASSERT_FALSE(scopes.isEmpty());
    for (const QString& scope : scopes) {
      const QStringList read{"app-history", "--action", "list", "--scope", scope};
      ASSERT_TRUE(pollUntil([&] { return answeredCallFrom(demo->backendLog(), read, 0).has_value(); }))
          << "the records of " << scope.toStdString() << " were never read" << see();
    }
  }
  void TearDown() override {
    // The backend calls held back end before the demo does; what a failure saw stays.
    write(release, "");
    if (HasFailure()) folder.setAutoRemove(false);
  }

  int scale() const { return GetParam().scale; }
  QRect pixels(const QRect& points) const { return QRect(points.topLeft() * scale(), points.size() * scale()); }
  QImage grab() const { return screen.grab(demo->window); }
  void keep(const QImage& picture, const char* name) const {
    picture.save(folder.filePath(QString::fromLatin1(name) + ".png"));
  }
  std::string see() const { return "; see " + folder.path().toStdString(); }

  // What of the window changes by itself (a spinner turning) while it is watched for a second, with a pixel
  // around each such pixel: white in a mask of the window.
  QImage movingPixels() const {
    QImage moving(demo->window.size(), QImage::Format_RGB32);
    moving.fill(Qt::black);
    const QImage first = grab();
    for (int look = 0; look < 10; ++look) {
      std::this_thread::sleep_for(100ms);
      const QImage now = grab();
      for (int y = 0; y < moving.height(); ++y)
        for (int x = 0; x < moving.width(); ++x)
          if (now.pixel(x, y) != first.pixel(x, y))
            for (int dy = -1; dy <= 1; ++dy)
              for (int dx = -1; dx <= 1; ++dx)
                if (moving.rect().contains(x + dx, y + dy)) moving.setPixel(x + dx, y + dy, qRgb(255, 255, 255));
    }
    return moving;
  }

  // The window as a sheet's host shows it: black at 16 % over the part it covers.
  QImage dimmed(const QImage& window) const {
    QImage shown = window.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&shown);
    QColor dim(0, 0, 0);
    dim.setAlphaF(0.16f);
    painter.fillRect(pixels(kCovered), dim);
    return shown;
  }

  // Asks the uninstall question from the main menu (the title opens it; the uninstall is its first item without a
  // tray), the pointer led out of the window again; true once the question stands where it hangs, still.
  bool askToUninstall(const QImage& before, const QRect& panel) {
    const QRect window = demo->window;
    screen.click(QPoint(window.center().x(), window.top() + kStrip * scale() / 2));
    const std::optional<XWindow> menu = screen.waitForWindow(
        [&](const XWindow& each) { return each.mapped && each.popup && each.pid == demo->launcher; }, 60s);
    if (!menu) return false;
    screen.click(QPoint(menu->frame.center().x(), menu->frame.top() + menu->frame.height() / 5));
    screen.movePointer(screen.bounds().bottomRight() - QPoint(4, 4));
    // Its panel, in the sheets' own dark look, covers what stood there.
    const bool shown = pollUntil([&] {
      const QImage now = grab();
      qsizetype changed = 0;
      for (int y = panel.top(); y <= panel.bottom(); ++y)
        for (int x = panel.left(); x <= panel.right(); ++x) changed += now.pixel(x, y) != before.pixel(x, y);
      return changed > qsizetype(panel.width()) * panel.height() * 9 / 10;
    });
    return shown && !hands->stillPicture(panel).isNull();
  }

  QTemporaryDir folder;
  QString release;
  VirtualDisplay display{QSize(1440, 900) * GetParam().scale};
  XScreen screen{display.name()};
  std::optional<DemoOnDisplay> demo;
  std::optional<TourActions> hands;
};

TEST_P(PictureBehindASheet, IsTheWindowAsTheScreenShowsIt) {
  const Page& shown = *GetParam().page;
  const bool opened = shown.open({*hands, screen, demo->window, GetParam().look, scale()});
  keep(grab(), "page");
  ASSERT_TRUE(opened) << "the page did not open" << see();
  const QImage moving = movingPixels();
  const QImage before = grab();
  keep(before, "before");
  const QRect panel = pixels(uninstallQuestionPanel()), question = pixels(withSheetShadow(uninstallQuestionPanel()));
  ASSERT_FALSE(panel.isEmpty());

  ASSERT_TRUE(askToUninstall(before, panel)) << "no uninstall question" << see();
  const QImage behind = grab();
  keep(behind, "behind");

  // Every pixel the host covers, outside the question and its shadow and what moves by itself.
  std::vector<QRect> leftOut{question};
  for (const QRect& part : shown.moving) leftOut.push_back(pixels(part));
  const QImage expected = dimmed(before);
  QImage differences(before.size(), QImage::Format_RGB32);
  differences.fill(Qt::white);
  QRect differing;
  const QRect covered = pixels(kCovered);
  for (int y = covered.top(); y <= covered.bottom(); ++y) {
    for (int x = covered.left(); x <= covered.right(); ++x) {
      const QPoint at(x, y);
      if (moving.pixel(at) != qRgb(0, 0, 0) ||
          std::any_of(leftOut.begin(), leftOut.end(), [&](const QRect& part) { return part.contains(at); }))
        continue;
      if (behind.pixel(at) != expected.pixel(at)) {
        differing |= QRect(at, QSize(1, 1));
        differences.setPixel(at, qRgb(255, 0, 0));
      }
    }
  }
  keep(differences, "differences");
  EXPECT_TRUE(differing.isEmpty()) << "behind the sheet the window differs from the screen's within (" << differing.x()
                                   << ", " << differing.y() << ") " << differing.width() << " x " << differing.height()
                                   << " pixels" << see();
}

INSTANTIATE_TEST_SUITE_P(EveryPage, PictureBehindASheet, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return caseName(info.param); });

}  // namespace
