// The flight home page as a user runs it, in process on the offscreen platform: the real page (model, diagram,
// feed, header and status bar, 1,200 x 800 points) with its relay client polling the fake relay on 127.0.0.1,
// which streams --calls calls a second (six phases each over 0.6 s) over the links of a topology of --cards cards.
// After a settle, over a window of wall time, it reports:
// - the diagram's frame: the main thread's processor time of each display frame of the diagram (frame step,
//   measuring the picture, repainting what changed), mean and 95th percentile; Qt paints every view of the
//   window that waits for a paint in the diagram's repaint, and those views' paints are left out of this figure
//   and reported beside it as the whole frame;
// - the feed's repaints: paint passes that reached the feed panel, per display frame, and the frames that saw more
//   than one;
// - the whole page's share of a core: the process's processor time (all threads) per second of wall time.
// Baselines in the same run: the diagram drawn whole into an image of its size (what bench_topology_drawing
// measures, here on this page's picture), and filling that image with one colour.
// Scale 2 runs in a second process of this program with QT_SCALE_FACTOR=2.
//
// Run: build/bench/home_page/bench_home_page [--calls 20] [--cards 40] [--settle 10] [--window 20] [--scales 1,2]
#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "home/FlightFeedPanel.h"
#include "home/FlightHomePage.h"
#include "kit/DisplayLink.h"
#include "kit/core/Motion.h"
#include "RelayTopology.h"
#include "support/RelayFixture.h"
#include "topology/FlightTopology.h"

namespace {

using namespace testing_support;

double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double wallSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Options {
  double calls = 20;
  int cards = 40;
  int settle = 10;
  int window = 20;
  QStringList scales{"1", "2"};
};

// The owner a page needs: paired, no history page.
class Owner : public FlightHomeOwner {
 public:
  void setRelayState(FlightRelayState) override {}
  std::optional<QString> pairingAccountState() const override { return QStringLiteral("PAIRED"); }
  void refreshPairingAccount() override {}
  void clearSidebarAccount() override {}
  FlightHistoryController* historyController() override { return nullptr; }
  bool isSandboxClient() const override { return false; }
  bool isTopologyPreview() const override { return false; }
  bool pairingAuthRequired() const override { return false; }
  std::optional<QString> activePairingId() const override { return std::nullopt; }
  void endPairingAuthRequired() override {}
};

// Counts the display frames and the paint passes that reach the feed panel between them, and reads the cost of
// the diagram's frame before the next one.
class FrameWatch : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Timer && watched->objectName() == QLatin1String("displayClock")) {
      if (counting) {
        ++frames;
        if (feedPaintsThisFrame > 1) ++framesWithSeveralFeedPaints;
        const double cost = diagram->displayLink().lastFrameCpuTime();
        if (cost != lastCost) {
          frameTimes.push_back(diagram->lastOwnFrameCpuTime());
          passTimes.push_back(cost);
        }
        lastCost = cost;
      }
      feedPaintsThisFrame = 0;
    } else if (event->type() == QEvent::Paint && watched == feed) {
      ++feedPaintsThisFrame;
      if (counting) ++feedPaints;
    }
    return false;
  }
  QObject* feed = nullptr;
  FlightTopology* diagram = nullptr;
  std::vector<double> frameTimes;  // the diagram's own share of each frame
  std::vector<double> passTimes;  // the whole frame: the diagram's step and everything Qt painted with it
  double lastCost = -1;
  bool counting = false;
  int frames = 0;
  int feedPaints = 0;
  int feedPaintsThisFrame = 0;
  int framesWithSeveralFeedPaints = 0;
};

void runEventsFor(double seconds) {
  QEventLoop loop;
  QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
  loop.exec();
}

int measure(const Options& options) {
  DisplayLink::setMeasuresFrameCost(true);
  const double scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble() : 1;
  QJsonArray routes;
  // Two conversations a client, two folders a machine.
  const QJsonObject document = relayTopology(options.cards, 2, routes);
  FakeRelay relay(relayScenario(document, routes, options.calls));
  CredentialFiles files;
  files.writeConfig(QStringLiteral("ws://127.0.0.1:%1/x").arg(relay.port()), QStringLiteral("tok-secret-1"),
                    QStringLiteral("m-self"));

  QTemporaryDir folder;
  QSettings settings(folder.filePath("defaults.ini"), QSettings::IniFormat);
  Owner owner;
  FlightHomePage::Setup setup;
  setup.owner = &owner;
  setup.defaults = &settings;
  FrameWatch watch;
  qApp->installEventFilter(&watch);
  FlightHomePage page(std::move(setup));
  watch.feed = page.feed;
  watch.diagram = page.topology;
  page.resize(1200, 800);
  page.show();

  runEventsFor(options.settle);
  watch.counting = true;
  const double cpu0 = processCpuSeconds(), wall0 = wallSeconds();
  runEventsFor(options.window);
  const double cpu = processCpuSeconds() - cpu0, wall = wallSeconds() - wall0;
  watch.counting = false;
  const std::vector<double>& frameTimes = watch.frameTimes;
  const int cards = int(page.topology->nodesDrawn().size());
  const std::size_t rows = page.feed->rows().size();

  // Baselines on this page's picture, now.
  QImage image(page.topology->size() * scale, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale);
  std::vector<double> whole, fill;
  for (int i = 0; i < 60; ++i) {
    double t = threadCpuSeconds();
    {
      QPainter painter(&image);
      page.topology->draw(painter);
    }
    whole.push_back(threadCpuSeconds() - t);
    t = threadCpuSeconds();
    {
      QPainter painter(&image);
      painter.fillRect(QRectF(QPointF(0, 0), QSizeF(page.topology->size())), QColor(11, 15, 20));
    }
    fill.push_back(threadCpuSeconds() - t);
  }
  qApp->removeEventFilter(&watch);

  const auto mean = [](const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0 : sum / double(v.size());
  };
  const auto percentile = [](std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
  };
  std::printf("scale %g: %d cards shown, %zu feed rows, %g calls/s, window %.1f s\n", scale, cards, rows, options.calls,
              wall);
  std::printf("  diagram frame (main thread CPU)      mean %.2f ms, 95th percentile %.2f ms over %zu frames\n",
              1000 * mean(frameTimes), 1000 * percentile(frameTimes, 0.95), frameTimes.size());
  std::printf("  the frame with every view Qt painted in its pass: mean %.2f ms, 95th percentile %.2f ms\n",
              1000 * mean(watch.passTimes), 1000 * percentile(watch.passTimes, 0.95));
  std::printf("  baseline: the diagram drawn whole    mean %.2f ms, 95th percentile %.2f ms\n", 1000 * mean(whole),
              1000 * percentile(whole, 0.95));
  std::printf("  baseline: one colour over the view   mean %.3f ms\n", 1000 * mean(fill));
  std::printf("  display frames                       %d (%.1f a second)\n", watch.frames, watch.frames / wall);
  std::printf("  feed repaints                        %d (%.2f per display frame; %d frames saw more than one)\n",
              watch.feedPaints, watch.frames ? double(watch.feedPaints) / watch.frames : 0.0,
              watch.framesWithSeveralFeedPaints);
  std::printf("  whole page, share of a core          %.1f %%\n", 100 * cpu / wall);
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const QString flag = argv[i], value = argv[i + 1];
    if (flag == "--calls") options.calls = value.toDouble();
    else if (flag == "--cards") options.cards = value.toInt();
    else if (flag == "--settle") options.settle = value.toInt();
    else if (flag == "--window") options.window = value.toInt();
    else if (flag == "--scales") options.scales = value.split(',');
  }
  if (qEnvironmentVariableIsSet("HALVIX_BENCH_CHILD")) {
    QApplication application(argc, argv);
    return measure(options);
  }
  // One process per scale: Qt reads its scale factor once, at start.
  std::printf("load average at start: ");
  std::fflush(stdout);
  QProcess::execute(QStringLiteral("cat"), {QStringLiteral("/proc/loadavg")});
  int status = 0;
  for (const QString& scale : options.scales) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HALVIX_BENCH_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
    env.insert(QStringLiteral("TZ"), env.value(QStringLiteral("TZ"), QStringLiteral("UTC")));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    child.start(QString::fromLocal8Bit(argv[0]), arguments);
    child.waitForFinished(-1);
    status |= child.exitCode();
  }
  std::printf("load average at end: ");
  std::fflush(stdout);
  QProcess::execute(QStringLiteral("cat"), {QStringLiteral("/proc/loadavg")});
  return status;
}
