// What one `showEntries` costs with 10,000 scanned entries of the shown kind, every heading open (grouping by
// platform and source, the natural name sort, the rows, the status line and the tri-state box of every
// heading), beside a bare sort of the same names; and the merge of two 10,000-entry scans by selection key,
// beside inserting the same keys into a set.
#include "library/core/MachineLibraryCore.h"
#include "library/core/MachineLibraryRules.h"

#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QSet>

#include <algorithm>

namespace {

const char* sources[] = {"Codex", "Codex plugin", "Claude Code", "Claude Desktop", "selected", "Cursor", "path:/opt/tools"};

QJsonArray scanEntries(int count, int offset = 0) {
  QJsonArray entries;
  for (int index = offset; index < offset + count; ++index) {
    entries.append(QJsonObject{{"name", QStringLiteral("skill%1").arg((index * 7919) % count)},
                               {"path", QStringLiteral("/Users/lin/skills/%1/skill%2").arg(index % 97).arg(index)},
                               {"source", sources[index % 7]},
                               {"state", index % 5 ? "available" : "conflict"}});
  }
  return entries;
}

std::unique_ptr<MachineLibraryCore> loadedCore(int count) {
  const QJsonObject scan{{"skills", scanEntries(count)}};
  auto core = std::make_unique<MachineLibraryCore>(
      [scan](const QStringList& arguments, BackendCompletion completion) {
        completion(0, arguments.contains(QStringLiteral("scan")) ? scan : QJsonObject{}, {});
      },
      [](int, std::function<void()>) {});
  core->activate(QStringLiteral("skill"));
  // Open every heading, sub-headings included.
  for (int row = 0; row < int(core->entries().size()); ++row) {
    const QJsonObject& entry = core->entries()[size_t(row)];
    if (entry.contains(QStringLiteral("heading")) && !core->expandedGroups().contains(entry.value("groupKey").toString())) {
      core->toggleGroup(row);
    }
  }
  return core;
}

void showEntries(benchmark::State& state) {
  auto core = loadedCore(int(state.range(0)));
  for (auto _ : state) {
    core->showEntries(std::nullopt, std::nullopt);
    for (int row = 0; row < int(core->entries().size()); ++row) {
      if (core->isHeading(row)) benchmark::DoNotOptimize(core->headingCell(row));
    }
  }
  state.SetLabel(std::to_string(core->entries().size()) + " rows");
}
BENCHMARK(showEntries)->Arg(10000)->Unit(benchmark::kMillisecond);

// Baseline: the names alone, sorted once by plain string comparison.
void bareNameSort(benchmark::State& state) {
  QStringList names;
  for (const QJsonValue& value : scanEntries(int(state.range(0)))) names << value.toObject().value("name").toString();
  for (auto _ : state) {
    QStringList copy = names;
    std::stable_sort(copy.begin(), copy.end());
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(bareNameSort)->Arg(10000)->Unit(benchmark::kMillisecond);

library::Entries entriesOf(const QJsonArray& array, const char* kind) {
  library::Entries entries;
  for (const QJsonValue& value : array) {
    QJsonObject entry = value.toObject();
    entry.insert("kind", kind);
    entries.push_back(entry);
  }
  return entries;
}

void folderMerge(benchmark::State& state) {
  const int count = int(state.range(0));
  const library::Entries common = entriesOf(scanEntries(count), "skill");
  const library::Entries folder = entriesOf(scanEntries(count, count / 2), "skill");  // half of them repeat
  for (auto _ : state) benchmark::DoNotOptimize(library::mergeFolder(common, folder));
}
BENCHMARK(folderMerge)->Arg(10000)->Unit(benchmark::kMillisecond);

// Baseline: the same 20,000 keys, already joined, into a set.
void bareKeySet(benchmark::State& state) {
  const int count = int(state.range(0));
  QStringList keys;
  for (const library::Entries& entries : {entriesOf(scanEntries(count), "skill"), entriesOf(scanEntries(count, count / 2), "skill")}) {
    for (const QJsonObject& entry : entries) keys << *library::selectionKey(entry);
  }
  for (auto _ : state) {
    QSet<QString> seen;
    for (const QString& key : keys) seen.insert(key);
    benchmark::DoNotOptimize(seen);
  }
}
BENCHMARK(bareKeySet)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
