// What the real launcher holds when it is left on the flight home while calls keep arriving: the HalvixLauncher
// process on a real X server (Xvfb, no window manager), paired against the fake relay on 127.0.0.1, whose event
// stream sends --count calls (six phases each) over the links of a topology of --cards cards. The relay and the
// launcher run on the same sped-up clock (the relay's clock_scale, the desktop's HALVIX_SIM_CLOCK_SCALE), so a
// fast stream still carries times that age on the page as they would at --rate calls per second: the calls run
// through the page's windows and caps as hours of real use would.
// After each tenth of the calls (counted from the cursor the launcher's event polls send, so a launcher that
// falls behind is measured where it is) it prints the launcher's resident memory (VmRSS) and its main heap (the
// [heap] mapping's resident size), beside the same launcher on the settings page, unfed, started first in the
// same run; then the growth per 10,000 calls over the second half and over the last tenth.
//
// Run: build/bench/launcher_memory/bench_launcher_memory [--count 50000] [--rate 2] [--clock-scale 50]
//      [--cards 8]   (--rate: calls per second of the shared clock; the real rate is rate x clock scale)
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QUrlQuery>

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "FlagValues.h"
#include "RelayLauncher.h"
#include "RelayTopology.h"
#include "VirtualDisplay.h"
#include "XScreen.h"

namespace {

using namespace testing_support;
using Real = std::chrono::steady_clock;

struct Options {
  long count = 50000;
  // A call every half second of the shared clock, 100 a real second: the page's 300 s windows hold 600 calls.
  double rate = 2;
  double clockScale = 50;
  int cards = 8;
};

struct Memory {
  double rss = 0;   // MiB
  double heap = 0;  // MiB
};

// A "Name:   1234 kB" line's number in MiB.
double mebibytes(const std::string& line) { return std::stod(line.substr(line.find(':') + 1)) / 1024; }

// The process's resident memory and the resident part of its main heap; none once it is gone.
std::optional<Memory> memoryOf(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  Memory memory;
  std::ifstream status(proc + "/status");
  std::string line;
  bool found = false;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) {
      memory.rss = mebibytes(line);
      found = true;
    }
  if (!found) return std::nullopt;
  std::ifstream maps(proc + "/smaps");
  bool inHeap = false;
  while (std::getline(maps, line)) {
    // A mapping's first line names its range; the [heap] one is the main heap.
    if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find(' ') < line.find(':'))
      inHeap = line.size() >= 6 && line.compare(line.size() - 6, 6, "[heap]") == 0;
    else if (inHeap && line.rfind("Rss:", 0) == 0)
      memory.heap = mebibytes(line);
  }
  return memory;
}

// Calls the stream started in its first `milliseconds`.
long callsBy(qint64 milliseconds, double rate) { return long(std::floor(double(milliseconds) * rate / 1000)); }

// The stream position the launcher's latest event poll names (it polls again only once it took the page before).
std::optional<qint64> latestCursor(const FakeRelay& relay) {
  const std::vector<QJsonObject> polls = relay.requests(QStringLiteral("/api/desktop/events"));
  for (auto poll = polls.rbegin(); poll != polls.rend(); ++poll) {
    const QString cursor = QUrlQuery(poll->value("query").toString()).queryItemValue(QStringLiteral("cursor"));
    bool ok = false;
    const qint64 at = cursor.startsWith('t') ? cursor.mid(1).toLongLong(&ok) : 0;
    if (ok) return at;
  }
  return std::nullopt;
}

// Keeps both launchers' output flowing for `period`; false when either ended.
bool bothRunFor(ChildProcess& a, ChildProcess& b, std::chrono::milliseconds period) {
  return a.stillRunningAfter(period / 2) && b.stillRunningAfter(period / 2);
}

int run(const Options& options) {
  const VirtualDisplay display(QSize(1440, 900));
  XScreen screen(display.name());
  if (!display.running() || !screen.connected()) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  const std::vector<EnvChange> clock{{"HALVIX_SIM_CLOCK_SCALE", std::to_string(options.clockScale)}};
  QJsonArray routes;
  const QJsonObject topology = relayTopology(options.cards, 1, routes);

  // The baseline first, moved to the settings page before the fed launcher's window covers it.
  QJsonObject quiet = relayScenario(topology, routes, 0);
  quiet.insert("clock_scale", options.clockScale);
  FakeRelay quietRelay(quiet);
  RelayLauncher settings(display.name(), quietRelay.port(), clock);
  std::optional<XWindow> window;
  if (settings.process().stillRunningAfter(std::chrono::seconds(3))) window = settings.window(screen);
  if (!window) {
    std::fprintf(stderr, "the settings launcher's window did not show\n");
    return 1;
  }
  openSettings(screen, *window);

  QJsonObject streaming = relayScenario(topology, routes, options.rate);
  streaming.insert("clock_scale", options.clockScale);
  FakeRelay relay(streaming);
  RelayLauncher home(display.name(), relay.port(), clock);
  if (!home.process().stillRunningAfter(std::chrono::seconds(1)) || !home.window(screen)) {
    std::fprintf(stderr, "the home launcher's window did not show\n");
    return 1;
  }

  std::printf("launcher memory on the flight home, %ld calls at %g a second on a clock %g times real time "
              "(%g calls a real second), %d cards\n",
              options.count, options.rate, options.clockScale, options.rate * options.clockScale, options.cards);
  std::printf("%8s  %9s  %10s  %13s  %14s  %8s\n", "calls", "home RSS", "home heap", "settings RSS", "settings heap",
              "real s");
  std::optional<qint64> first;
  std::vector<Memory> figures;
  const Real::time_point start = Real::now();
  Real::time_point progressed = start;
  long lastCalls = -1;
  for (int tenth = 0; tenth <= 10;) {
    if (!bothRunFor(home.process(), settings.process(), std::chrono::milliseconds(250))) {
      std::fprintf(stderr, "a launcher ended\n");
      return 1;
    }
    const std::optional<qint64> cursor = latestCursor(relay);
    if (!cursor) continue;
    if (!first) first = cursor;
    const long calls = callsBy(*cursor, options.rate) - callsBy(*first, options.rate);
    if (calls != lastCalls) {
      lastCalls = calls;
      progressed = Real::now();
    } else if (Real::now() - progressed > std::chrono::minutes(2)) {
      std::fprintf(stderr, "the launcher took no calls for two minutes (at %ld)\n", calls);
      return 1;
    }
    for (; tenth <= 10 && calls >= options.count * tenth / 10; ++tenth) {
      const std::optional<Memory> fed = memoryOf(home.process().pid());
      const std::optional<Memory> baseline = memoryOf(settings.process().pid());
      if (!fed || !baseline) return 1;
      figures.push_back(*fed);
      std::printf("%8ld  %5.1f MiB  %6.1f MiB  %9.1f MiB  %10.1f MiB  %8.0f\n", calls, fed->rss, fed->heap,
                  baseline->rss, baseline->heap, std::chrono::duration<double>(Real::now() - start).count());
      std::fflush(stdout);
    }
  }
  const double per10k = 10000.0 / double(options.count);
  std::printf("home RSS growth per 10,000 calls: %+.2f MiB over the second half, %+.2f MiB over the last tenth "
              "(main heap %+.2f, %+.2f)\n",
              (figures[10].rss - figures[5].rss) * per10k * 2, (figures[10].rss - figures[9].rss) * per10k * 10,
              (figures[10].heap - figures[5].heap) * per10k * 2, (figures[10].heap - figures[9].heap) * per10k * 10);
  home.process().finish(std::chrono::milliseconds(0));
  settings.process().finish(std::chrono::milliseconds(0));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  Options options;
  readFlagValues(application.arguments(), [&](const QString& flag, const QString& value) {
    if (flag == "--count") options.count = value.toLong();
    else if (flag == "--rate") options.rate = value.toDouble();
    else if (flag == "--clock-scale") options.clockScale = value.toDouble();
    else if (flag == "--cards") options.cards = value.toInt();
  });
  return run(options);
}
