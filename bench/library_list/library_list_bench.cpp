// What a click on the Skills list costs until the list shows its outcome, with the real page offscreen: the
// page of a `MachineLibraryController` in a 920 x 760 window, its scan answering N entries under one platform
// heading. Each iteration clicks (QTest, at the title or the box of that heading) and runs the event loop until
// the list's next paint has finished; in the same iteration `library::renderRows` of the same N entries, every
// heading open, is timed as the baseline, so both share the machine's load. Figures: the click's time per
// iteration, and the counters renderRows_ms (the baseline's mean) and ratio (click / baseline).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTest>

#include "OffscreenBenchmarks.h"
#include "library/LibraryList.h"
#include "library/MachineLibraryController.h"
#include "library/core/MachineLibraryRules.h"

namespace {

QJsonObject scanReply(int count) {
  QJsonArray skills;
  for (int index = 0; index < count; ++index) {
    skills.append(QJsonObject{{"name", QStringLiteral("skill%1").arg((index * 7919) % count)},
                              {"path", QStringLiteral("/Users/lin/.codex/skills/%1/skill%2").arg(index % 97).arg(index)},
                              {"source", "Codex"},
                              {"state", index % 5 ? "available" : "conflict"}});
  }
  return QJsonObject{{"skills", skills}};
}

// Counts the paint events the list receives. processEvents() returns only once a paint it delivered has run.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};

struct Page {
  explicit Page(int count)
      : controller(
            [reply = scanReply(count)](const QStringList& arguments, CliCompletion completion) {
              completion(0, arguments.contains(QStringLiteral("scan")) ? reply : QJsonObject{}, {});
            },
            [](int, std::function<void()>) {}) {
    window.resize(920, 760);
    controller.view()->setParent(&window);
    controller.view()->setGeometry(window.rect());
    window.show();
    controller.activate(QStringLiteral("skill"));
    list()->installEventFilter(&counter);
    settle();
  }
  LibraryList* list() { return controller.list(); }
  void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  // The click, then the event loop until the list has painted again.
  double clickToPaint(const QPoint& at) {
    const int before = counter.paints;
    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(list(), Qt::LeftButton, Qt::NoModifier, at);
    while (counter.paints == before) QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
  }

  QWidget window;
  MachineLibraryController controller;
  PaintCounter counter;
};

// The baseline: the rows of the same entries, every heading open, from the page's own groups.
double renderRowsOnce(MachineLibraryCore& rules, const library::Groups& groups) {
  QSet<QString> open;
  for (const QString& platform : groups.keys()) open.insert(library::groupKey(rules.kind(), platform));
  QElapsedTimer timer;
  timer.start();
  const library::Entries rows = library::renderRows(groups, open, rules.kind(), rules.scanPath());
  benchmark::DoNotOptimize(rows.data());
  return double(timer.nsecsElapsed()) / 1e6;
}

library::Groups groupsOf(MachineLibraryCore& rules) {
  return library::groupEntries(rules.kind(), rules.registered(), rules.scanned());
}

enum class Click { expand, collapse, headingBox };

void clickOnHeading(benchmark::State& state, Click click) {
  Page page(int(state.range(0)));
  MachineLibraryCore& rules = page.controller.rules();
  const library::Groups groups = groupsOf(rules);
  double baseline = 0, clicks = 0;
  for (auto _ : state) {
    // Into the state the click starts from (untimed): collapsed to expand, open to collapse or check.
    const bool open = rules.expandedGroups().size() == 1;
    if (open == (click == Click::expand)) {
      rules.toggleGroup(0);
      page.settle();
    }
    const QPoint at = click == Click::headingBox ? page.list()->checkBoxRect(0).center() : page.list()->titleRect(0).center();
    const double click = page.clickToPaint(at);
    clicks += click;
    state.SetIterationTime(click / 1000);
    baseline += renderRowsOnce(rules, groups);
  }
  const double iterations = double(state.iterations());
  state.counters["renderRows_ms"] = baseline / iterations;
  state.counters["ratio"] = clicks / baseline;
  state.counters["rows"] = double(rules.entries().size());
  state.SetLabel(std::to_string(state.range(0)) + " entries");
}

void BM_ExpandClickToPaint(benchmark::State& state) { clickOnHeading(state, Click::expand); }
void BM_CollapseClickToPaint(benchmark::State& state) { clickOnHeading(state, Click::collapse); }
void BM_HeadingBoxClickToPaint(benchmark::State& state) { clickOnHeading(state, Click::headingBox); }

BENCHMARK(BM_ExpandClickToPaint)->Arg(2000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollapseClickToPaint)->Arg(2000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadingBoxClickToPaint)->Arg(2000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runOffscreenBenchmarks(argc, argv, {.reduceMotion = true}); }
