// The flight home page as a user runs it, in process on the offscreen platform: the real page (model, diagram,
// feed, header and status bar, 1,200 x 800 points) with its relay client polling the fake relay on 127.0.0.1,
// which streams --calls calls a second (six phases each over 0.6 s) over the links of a topology of --cards cards.
// After a settle, over a window of wall time, it reports:
// - the diagram's frame: the main thread's processor time of each display frame of the diagram (frame step,
//   measuring the picture, repainting what changed), mean and 95th percentile; Qt paints every view of the
//   window that waits for a paint in the diagram's repaint (the feed's changes among them), and those views'
//   paints are left out of this figure and reported beside it as the whole frame;
// - the feed's paint passes (updates of the window that painted the feed panel or anything in it) per display
//   frame, the frames that saw more than one, and the passes that left the feed's pixels as they were; and the
//   processor time of the feed's paint events per such pass (part of the diagram's frame when it falls in the
//   diagram's repaint);
// - the whole page's share of a core: the process's processor time (all threads) per second of wall time, less the
//   time this program spends comparing the feed's pixels.
// Baselines in the same run: the diagram drawn whole into an image of its size (what bench_topology_drawing
// measures, here on this page's picture), and filling that image with one colour.
// Scale 2 runs in a second process of this program with QT_SCALE_FACTOR=2.
//
// Run: build/bench/home_page/bench_home_page [--calls 20] [--cards 40] [--settle 10] [--window 20] [--scales 1,2]
#include <QApplication>
#include <QBackingStore>
#include <QHash>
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
#include <cmath>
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

// Counts the display frames and the feed's paint passes between them, and reads the cost of the diagram's frame
// before the next one. A paint pass is one update of the window's backing store: a posted update request, or the
// one a repaint sends at once (the diagram's in its frame), or an expose. A pass counts for the feed when a paint
// event reaches the feed panel or any widget inside it (a row repaints without its panel when the panel paints
// none of the row's area). For each such pass the feed's pixels in the backing store before and after tell
// whether it changed anything; the processor time of that comparison is kept apart from the page's.
class FrameWatch {
 public:
  // Whether `receiver` is the feed panel or a widget inside it.
  bool inFeed(QObject* receiver) const {
    if (!feed || !receiver->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(receiver);
    return widget == feed || feed->isAncestorOf(widget);
  }
  // Before an event is delivered. Returns whether it opens a paint pass.
  bool before(QObject* receiver, QEvent* event) {
    switch (event->type()) {
      case QEvent::Timer:
        if (receiver->objectName() == QLatin1String("displayClock")) displayFrame();
        return false;
      case QEvent::UpdateRequest:
      case QEvent::Expose:
        if (!feed || (feed->window() != receiver && feed->window()->windowHandle() != receiver)) return false;
        feedPainted = false;
        if (counting) feedBefore = feedPixels();
        return true;
      case QEvent::Paint:
        if (!feedPainted && inFeed(receiver)) {
          feedPainted = true;
          ++feedPassesThisFrame;
          if (counting) ++feedPasses;
        }
        return false;
      default:
        return false;
    }
  }
  // After the event that opened a pass was delivered.
  void passEnded() {
    if (counting && feedPainted && feedPixels() == feedBefore) ++feedPassesWithoutChange;
  }

  QWidget* feed = nullptr;
  FlightTopology* diagram = nullptr;
  std::vector<double> frameTimes;  // the diagram's own share of each frame
  std::vector<double> passTimes;  // the whole frame: the diagram's step and everything Qt painted with it
  double lastCost = -1;
  bool counting = false;
  int frames = 0;
  int feedPasses = 0;
  int feedPassesWithoutChange = 0;
  int framesWithSeveralFeedPasses = 0;
  double ownCpu = 0;  // seconds spent comparing the feed's pixels
  double feedPaintCpu = 0;  // seconds the feed's widgets spent in their paint events

 private:
  void displayFrame() {
    if (counting) {
      ++frames;
      if (feedPassesThisFrame > 1) ++framesWithSeveralFeedPasses;
      const double cost = diagram->displayLink().lastFrameCpuTime();
      if (cost != lastCost) {
        frameTimes.push_back(diagram->lastOwnFrameCpuTime());
        passTimes.push_back(cost);
      }
      lastCost = cost;
    }
    feedPassesThisFrame = 0;
  }
  // A digest of the feed's pixels in the window's backing store (an image on the offscreen platform).
  std::size_t feedPixels() {
    const double started = DisplayLink::threadCpuSeconds();
    std::size_t digest = 0;
    QBackingStore* store = feed->window()->backingStore();
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (device && device->devType() == QInternal::Image) {
      const QImage& image = *static_cast<QImage*>(device);
      const double ratio = image.devicePixelRatio();
      const QRect area = QRect(QPoint(int(std::floor(feed->mapTo(feed->window(), QPoint()).x() * ratio)),
                                      int(std::floor(feed->mapTo(feed->window(), QPoint()).y() * ratio))),
                               QSize(int(std::ceil(feed->width() * ratio)), int(std::ceil(feed->height() * ratio))))
                             .intersected(image.rect());
      const int bytes = area.width() * image.depth() / 8;
      for (int y = area.top(); y <= area.bottom(); ++y)
        digest = qHashBits(image.constScanLine(y) + area.left() * image.depth() / 8, std::size_t(bytes), digest);
    }
    ownCpu += DisplayLink::threadCpuSeconds() - started;
    return digest;
  }

  bool feedPainted = false;
  std::size_t feedBefore = 0;
  int feedPassesThisFrame = 0;
};

// Sees every event delivered, also those sent directly (a repaint's update request), which an event filter
// cannot bracket.
class WatchedApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    if (!watch) return QApplication::notify(receiver, event);
    const bool opensPass = watch->before(receiver, event);
    const bool feedPaint = watch->counting && event->type() == QEvent::Paint && watch->inFeed(receiver);
    const double started = feedPaint ? DisplayLink::threadCpuSeconds() : 0;
    const bool result = QApplication::notify(receiver, event);
    if (feedPaint) watch->feedPaintCpu += DisplayLink::threadCpuSeconds() - started;
    if (opensPass) watch->passEnded();
    return result;
  }
  FrameWatch* watch = nullptr;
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
  auto* application = static_cast<WatchedApplication*>(qApp);
  application->watch = &watch;
  FlightHomePage page(std::move(setup));
  watch.feed = page.feed;
  watch.diagram = page.topology;
  page.resize(1200, 800);
  page.show();

  runEventsFor(options.settle);
  watch.counting = true;
  const double cpu0 = processCpuSeconds(), wall0 = wallSeconds();
  runEventsFor(options.window);
  const double cpu = processCpuSeconds() - cpu0 - watch.ownCpu, wall = wallSeconds() - wall0;
  watch.counting = false;
  const std::vector<double>& frameTimes = watch.frameTimes;
  const int cards = int(page.topology->nodesDrawn().size());
  const std::size_t rows = page.feed->rows().size();

  // Baselines on this page's picture, now.
  QImage image(page.topology->size() * scale, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale);
  std::vector<double> whole, fill;
  for (int i = 0; i < 60; ++i) {
    double t = DisplayLink::threadCpuSeconds();
    {
      QPainter painter(&image);
      page.topology->draw(painter);
    }
    whole.push_back(DisplayLink::threadCpuSeconds() - t);
    t = DisplayLink::threadCpuSeconds();
    {
      QPainter painter(&image);
      painter.fillRect(QRectF(QPointF(0, 0), QSizeF(page.topology->size())), QColor(11, 15, 20));
    }
    fill.push_back(DisplayLink::threadCpuSeconds() - t);
  }
  application->watch = nullptr;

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
  std::printf("  feed paint passes                    %d (%.2f per display frame; %d frames saw more than one; %d "
              "changed none of the feed's pixels)\n",
              watch.feedPasses, watch.frames ? double(watch.feedPasses) / watch.frames : 0.0,
              watch.framesWithSeveralFeedPasses, watch.feedPassesWithoutChange);
  std::printf("  the feed's painting (main thread CPU)  mean %.2f ms per feed paint pass, in whichever pass it falls\n",
              watch.feedPasses ? 1000 * watch.feedPaintCpu / watch.feedPasses : 0.0);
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
    WatchedApplication application(argc, argv);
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
