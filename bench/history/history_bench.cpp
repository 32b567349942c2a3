// What one rebuild of the session tree costs with 2,000 and 10,000 loaded sessions (grouping, sorting, titles,
// help texts and the short digests of every scope), beside the bare SHA-256 of the same scopes.
#include "library/core/HistoryRules.h"
#include "library/core/LocalHistoryCore.h"

#include <benchmark/benchmark.h>

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

QString scopeOf(int index) {
  const QJsonArray array{QStringLiteral("account"), QStringLiteral("agent"), QStringLiteral("conversation-%1").arg(index)};
  return QString::fromLatin1(QJsonDocument(array).toJson(QJsonDocument::Compact).toBase64(
      QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::unique_ptr<LocalHistoryCore> loadedCore(int sessions) {
  QJsonArray entries;
  for (int index = 0; index < sessions; ++index) {
    QJsonObject entry{{"scope", scopeOf(index)},
                      {"sessionId", QStringLiteral("session-%1").arg(index)},
                      {"latestAt", 1773126000000.0 - index * 60000.0 * (index % 7)},
                      {"count", index % 40},
                      {"account", index % 3 ? QStringLiteral("acct-%1").arg(index % 11) : QStringLiteral("本地模拟")}};
    if (index % 4) entry.insert("projectPath", QStringLiteral("/Users/lin/code/project-%1").arg(index % 60));
    if (index % 5 == 0) entry.insert("title", QStringLiteral("会话标题 %1\n第二行").arg(index));
    entries.append(entry);
  }
  const QJsonObject page{{"available", true}, {"sessions", entries}, {"unassignedCount", 12}, {"hasMore", true}};
  HistoryClock clock;
  clock.now = [] { return QDateTime::fromMSecsSinceEpoch(1773126000000); };
  clock.zone = QTimeZone("Asia/Shanghai");
  // Only the session page is answered; the enrichment chain stays at its first command.
  auto core = std::make_unique<LocalHistoryCore>(
      [page](const QStringList& arguments, HistoryCompletion completion) {
        if (arguments.contains(QStringLiteral("sessions"))) completion(0, page, {});
      },
      [] {}, [] {}, clock);
  core->loadSessions(true);
  return core;
}

void rebuildTree(benchmark::State& state) {
  auto core = loadedCore(int(state.range(0)));
  for (auto _ : state) core->rebuildTree(true);
  state.SetLabel(QStringLiteral("%1 groups").arg(core->treeRoots().size()).toStdString());
}
BENCHMARK(rebuildTree)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Baseline: the scope digests alone, the one part no rebuild can skip.
void bareDigests(benchmark::State& state) {
  QList<QByteArray> scopes;
  for (int index = 0; index < state.range(0); ++index) scopes.append(scopeOf(index).toUtf8());
  for (auto _ : state) {
    for (const QByteArray& scope : scopes) benchmark::DoNotOptimize(QCryptographicHash::hash(scope, QCryptographicHash::Sha256));
  }
}
BENCHMARK(bareDigests)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
