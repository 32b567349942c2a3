// What the real launcher costs a user's machine while it shows a page: CPU time of the HalvixLauncher process
// (user + system, from /proc) per second of wall time, over a window after a settle, on a real X server (Xvfb,
// no window manager), paired against the fake relay on 127.0.0.1 with a topology of --cards cards. Cases, run
// one after the other in each round so the machine's load hits them alike:
//   settings       the settings page (opened with Ctrl+, as a user would), the baseline
//   home           the flight home at rest: the relay connected, no calls
//   home-reduced   the same with reduced motion (HALVIX_TOPOLOGY_REDUCE_MOTION=1)
//   home-sheet     the flight home at rest under a sheet left unanswered: the uninstall question, opened as a
//                  user opens it (the title's menu, then its uninstall item)
//   home-calls     the flight home with a call every 2 s (six phases over 0.6 s each)
//   home-calls-sheet  the same calls under that sheet
//   home-calls-feed   the same calls, the pointer resting on the feed's rows, which each call pushes down under it
//   home-hidden    the flight home with its window unmapped (as a window manager hides a window)
//   bare-hub       not the launcher: a bare Qt window repainting a 300-point square 60 times a second (fill and
//                  one ring), the floor under any 60 Hz animation of the hub's size on this X server
// With --compare OTHER_LAUNCHER every case also runs that executable right after the built one.
//
// Run: build/bench/launcher_cpu/bench_launcher_cpu [--rounds 3] [--settle 10] [--window 20] [--cards 8]
//      [--scale 1] [--cases home,settings] [--compare /path/to/HalvixLauncher] [--shots DIR]
//      [--profile DIR] [--logs DIR]  (a perf record, the launcher's standard error, of each case)
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Polling.h"
#include "FlagValues.h"
#include "RelayLauncher.h"
#include "RelayTopology.h"
#include "VirtualDisplay.h"
#include "XScreen.h"
#include "kit/KitColor.h"
#include "kit/core/Palette.h"
#include "shell/core/LauncherBuild.h"
#include "support/ChildProcess.h"
#include "support/RelayFixture.h"
#include "support/TempBundle.h"

namespace {

using namespace testing_support;

struct Options {
  int rounds = 3;
  int settle = 10;
  int window = 20;
  int cards = 8;
  double scale = 1;
  QStringList cases{"settings",   "home",        "home-sheet", "home-reduced", "home-calls", "home-calls-sheet",
                    "home-calls-feed", "home-hidden", "bare-hub"};
  std::optional<std::string> compare;
  std::optional<std::string> shots;  // a folder: the screen of each case after its settle, as PNG
  std::optional<std::string> profile;  // a folder: a perf record of each case's window
  std::optional<std::string> logs;  // a folder: the launcher's standard error of each case
};

// utime + stime of a process in seconds.
std::optional<double> cpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  // Fields after the command: state is the 3rd of the line; utime and stime are the 14th and 15th.
  for (int index = 3; index < 14 && fields >> field; ++index) {
  }
  long utime = 0, stime = 0;
  if (!(fields >> utime >> stime)) return std::nullopt;
  return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

std::string loadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string one;
  file >> one;
  return one;
}

struct Measurement {
  double share = 0;  // of one core
  std::string load;
};

class Bench {
 public:
  explicit Bench(Options options) : options_(std::move(options)) {}

  int run() {
    const VirtualDisplay display(QSize(int(1440 * options_.scale), int(900 * options_.scale)));
    XScreen screen(display.name());
    if (!display.running() || !screen.connected()) {
      std::fprintf(stderr, "Xvfb did not start\n");
      return 1;
    }
    display_ = display.name();
    screen_ = &screen;
    std::vector<std::string> launchers{RelayLauncher::builtLauncher()};
    if (options_.compare) launchers.push_back(*options_.compare);
    std::printf("launcher CPU per wall second, %d cards, scale %g, settle %d s, window %d s\n", options_.cards,
                options_.scale, options_.settle, options_.window);
    std::map<std::string, std::vector<Measurement>> figures;
    for (int round = 0; round < options_.rounds; ++round) {
      for (const QString& name : options_.cases) {
        for (std::size_t l = 0; l < launchers.size(); ++l) {
          if (name == "bare-hub" && l > 0) continue;  // the same program for either launcher
          const std::string label = name.toStdString() + (l == 0 ? "" : " (other)");
          const std::optional<Measurement> m = measure(name, launchers[l]);
          if (!m) {
            std::printf("round %d  %-22s failed\n", round + 1, label.c_str());
            continue;
          }
          figures[label].push_back(*m);
          std::printf("round %d  %-22s %6.2f %% of a core   (load %s)\n", round + 1, label.c_str(), 100 * m->share,
                      m->load.c_str());
          std::fflush(stdout);
        }
      }
    }
    std::printf("\n%-22s %s\n", "case", "min / median / max, % of a core");
    for (auto& [label, list] : figures) {
      std::vector<double> shares;
      for (const Measurement& m : list) shares.push_back(100 * m.share);
      std::sort(shares.begin(), shares.end());
      std::printf("%-22s %5.2f / %5.2f / %5.2f\n", label.c_str(), shares.front(), shares[shares.size() / 2],
                  shares.back());
    }
    screen_ = nullptr;
    return 0;
  }

 private:
  // CPU share of a process over the window after the settle.
  std::optional<Measurement> sample(ChildProcess& process) {
    process.stillRunningAfter(std::chrono::seconds(options_.settle));
    const auto cpuBefore = cpuSeconds(process.pid());
    const auto wallBefore = std::chrono::steady_clock::now();
    process.stillRunningAfter(std::chrono::seconds(options_.window));
    const auto cpuAfter = cpuSeconds(process.pid());
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    if (!cpuBefore || !cpuAfter) return std::nullopt;
    return Measurement{(*cpuAfter - *cpuBefore) / wall, loadAverage()};
  }

  std::optional<Measurement> measureBareAnimation() {
    ChildProcess bare({HALVIX_BARE_ANIMATION}, {{"DISPLAY", display_},
                                                {"QT_QPA_PLATFORM", "xcb"},
                                                {"QT_SCALE_FACTOR", std::to_string(options_.scale)}});
    const std::optional<XWindow> window = screen_->waitForWindow(
        [&](const XWindow& candidate) { return candidate.mapped && candidate.pid == bare.pid(); },
        std::chrono::seconds(30));
    if (!window) return std::nullopt;
    const std::optional<Measurement> m = sample(bare);
    bare.finish(std::chrono::milliseconds(0));
    return m;
  }

  std::optional<Measurement> measure(const QString& name, const std::string& executable) {
    if (name == "bare-hub") return measureBareAnimation();
    QJsonArray routes;
    // One conversation a client, one folder a machine.
    const QJsonObject document = relayTopology(options_.cards, 1, routes);
    // A call every 2 s, else at rest.
    FakeRelay relay(relayScenario(document, routes, name.startsWith("home-calls") ? 0.5 : 0));
    std::vector<EnvChange> env{{"QT_SCALE_FACTOR", std::to_string(options_.scale)}};
    if (name == "home-reduced") env.push_back({"HALVIX_TOPOLOGY_REDUCE_MOTION", "1"});
    RelayLauncher started(display_, relay.port(), env, executable);
    ChildProcess& launcher = started.process();
    const std::string suffix = executable == RelayLauncher::builtLauncher() ? "" : "-other";  // of its files

    // The window comes up on the flight home; the settings case moves on as a user would. Waiting pumps the
    // launcher's output, so a chatty launcher never blocks on a full pipe.
    if (!launcher.stillRunningAfter(std::chrono::seconds(3))) return std::nullopt;
    const std::optional<XWindow> window = started.window(*screen_);
    if (!window) return std::nullopt;
    if (name == "settings") {
      openSettings(*screen_, *window);
    } else if (name == "home-hidden") {
      screen_->unmap(window->id);
    } else if (name == "home-calls-feed") {
      // The feed fills the window's lower part below the diagram; its second row stands here.
      screen_->movePointer(QPoint(window->frame.center().x(), window->frame.bottom() - 150));
    } else if (name.endsWith("-sheet") && !openUninstallQuestion(launcher, window->frame)) {
      std::fprintf(stderr, "%s: the uninstall question did not show\n", qPrintable(name));
      launcher.finish(std::chrono::milliseconds(0));
      return std::nullopt;
    }
    launcher.stillRunningAfter(std::chrono::seconds(options_.settle));
    if (options_.shots) {
      const std::string shot = *options_.shots + "/" + name.toStdString() + suffix + ".png";
      screen_->grab().save(QString::fromStdString(shot));
    }
    const auto cpuBefore = cpuSeconds(launcher.pid());
    const auto wallBefore = std::chrono::steady_clock::now();
    std::unique_ptr<ChildProcess> profiler;
    if (options_.profile) {
      const std::string data = *options_.profile + "/" + name.toStdString() + suffix + ".perf";
      profiler = std::make_unique<ChildProcess>(std::vector<std::string>{
          "/usr/bin/perf", "record", "-q", "-F", "997", "--call-graph", "dwarf,16384", "-p", std::to_string(launcher.pid()), "-o", data, "--",
          "sleep", std::to_string(options_.window)});
    }
    launcher.stillRunningAfter(std::chrono::seconds(options_.window));
    if (profiler) profiler->finish();
    const auto cpuAfter = cpuSeconds(launcher.pid());
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    const std::string load = loadAverage();
    const ProcessResult ended = launcher.finish(std::chrono::milliseconds(0));
    if (options_.logs) {
      std::ofstream(*options_.logs + "/" + name.toStdString() + suffix + ".log")
          << ended.err;
    }
    if (!cpuBefore || !cpuAfter) return std::nullopt;
    return Measurement{(*cpuAfter - *cpuBefore) / wall, load};
  }

  // Opens the uninstall question as a user does on a desktop without a tray: a click on the title strip's title
  // opens the main menu, whose first item is the uninstall; true once the sheet shows (its danger button's red
  // on the right half of the window's top).
  bool openUninstallQuestion(ChildProcess& launcher, const QRect& frame) {
    screen_->click(QPoint(frame.center().x(), frame.top() + 19));
    const std::optional<XWindow> menu = screen_->waitForWindow(
        [&](const XWindow& candidate) { return candidate.mapped && candidate.popup && candidate.pid == launcher.pid(); },
        std::chrono::seconds(20));
    if (!menu) return false;
    screen_->click(QPoint(menu->frame.center().x(), menu->frame.top() + menu->frame.height() / 5));
    // Sheets draw in the dark appearance whatever the window's.
    const QColor danger = toQColor(Palette::bad.resolve(Appearance::darkAqua));
    const QRect sheetRight(frame.center().x(), frame.top() + 40, frame.width() / 2 - 10, 300);
    return pollUntil(
        [&] {
          const QImage screen = screen_->grab();
          int found = 0;
          for (int y = sheetRight.top(); y <= sheetRight.bottom(); ++y)
            for (int x = sheetRight.left(); x <= sheetRight.right(); ++x) {
              const QColor pixel = screen.pixelColor(x, y);
              if (std::abs(pixel.red() - danger.red()) <= 24 && std::abs(pixel.green() - danger.green()) <= 24 &&
                  std::abs(pixel.blue() - danger.blue()) <= 24)
                ++found;
            }
          return found > 100;
        },
        std::chrono::seconds(20));
  }

  Options options_;
  std::string display_;
  XScreen* screen_ = nullptr;  // while run() runs
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  Options options;
  readFlagValues(application.arguments(), [&](const QString& flag, const QString& value) {
    if (flag == "--rounds") options.rounds = value.toInt();
    else if (flag == "--settle") options.settle = value.toInt();
    else if (flag == "--window") options.window = value.toInt();
    else if (flag == "--cards") options.cards = value.toInt();
    else if (flag == "--scale") options.scale = value.toDouble();
    else if (flag == "--cases") options.cases = value.split(',');
    else if (flag == "--compare") options.compare = value.toStdString();
    else if (flag == "--shots") options.shots = value.toStdString();
    else if (flag == "--profile") options.profile = value.toStdString();
    else if (flag == "--logs") options.logs = value.toStdString();
  });
  return Bench(options).run();
}
