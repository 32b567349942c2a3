// The history page's readers on any backend replies. Each input line answers the oldest command the page has
// waiting (a JSON object is a reply of a run that exited 0; anything else a failed run); whenever nothing is
// waiting the page is driven one step further as a user would (choose a session, open its records, choose
// a record, ask for more, refresh, switch to a backup), and a line starting with "!" takes such a step at
// once. Every row the page shows is formatted as the table does, and every tree node it names must belong
// to the tree it last published.
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "library/core/HistoryRules.h"
#include "library/core/LocalHistoryCore.h"

namespace {

void fail(const char* what) {
  std::fprintf(stderr, "history page: %s\n", what);
  std::abort();
}

bool inTree(const HistoryTreeNodes& nodes, const HistoryTreeNode* wanted) {
  for (const auto& node : nodes)
    if (node.get() == wanted || inTree(node->children, wanted)) return true;
  return false;
}

class CheckingView : public HistoryView {
 public:
  void pageChanged(const HistoryPageState&) override {}
  void treeReplaced(const HistoryTreeNodes& roots, const QSet<QString>&) override { roots_ = roots; }
  QSet<QString> expandedGroupKeys() const override { return {}; }
  void selectTreeNode(const HistoryTreeNode* node) override {
    if (node && !inTree(roots_, node)) fail("a selected node outside the published tree");
  }
  void recordsReloaded(const std::vector<QJsonObject>& rows) override {
    for (const QJsonObject& row : rows) {
      history::recordStatus(row);
      history::recordSourceLabel(row);
      if (const auto started = history::positiveMillis(row, QStringLiteral("startedAt")))
        history::recordTime(*started, QTimeZone::utc());
    }
  }

 private:
  HistoryTreeNodes roots_;
};

const HistoryTreeNode* firstNode(const HistoryTreeNodes& nodes, HistoryTreeNode::Kind kind) {
  for (const auto& node : nodes) {
    if (node->kind == kind) return node.get();
    if (const HistoryTreeNode* inner = firstNode(node->children, kind)) return inner;
  }
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::deque<HistoryCompletion> waiting;
  HistoryClock clock;
  clock.now = [] { return QDateTime::fromSecsSinceEpoch(1772359200, QTimeZone::utc()); };
  clock.zone = QTimeZone::utc();
  LocalHistoryCore core([&](const QStringList&, HistoryCompletion done) { waiting.push_back(std::move(done)); },
                        [] {}, [] {}, clock);
  CheckingView view;
  core.attach(&view);
  core.setHistoryVisible(true);
  core.switchHistory(std::nullopt);

  const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  int step = 0;
  const auto nextStep = [&] {
    switch (step++ % 10) {
      case 0: core.chooseNode(firstNode(core.treeRoots(), HistoryTreeNode::Kind::session)); break;
      case 1: core.toggleRecords(); break;
      case 2: core.selectRecord(0); break;
      case 3: core.loadMoreDetail(); break;
      case 4: core.loadMore(); break;
      case 5: core.loadMoreStatistics(); break;
      case 6: core.chooseNode(firstNode(core.treeRoots(), HistoryTreeNode::Kind::unassigned)); break;
      case 7: core.chooseNode(firstNode(core.treeRoots(), HistoryTreeNode::Kind::more)); break;
      case 8: core.refresh(); break;
      case 9: core.chooseBackupFile(QStringLiteral("/backups/agent.sqlite")); break;
    }
  };
  for (const QByteArray& line : input.split('\n')) {
    // A line starting with "!" takes the next step at once, while earlier commands still wait: their
    // replies then arrive late.
    if (line.startsWith('!')) {
      nextStep();
      continue;
    }
    for (int guard = 0; waiting.empty() && guard < 10; ++guard) nextStep();
    if (waiting.empty()) break;
    const HistoryCompletion done = std::move(waiting.front());
    waiting.pop_front();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error == QJsonParseError::NoError && document.isObject()) {
      done(0, document.object(), QString());
    } else {
      done(1, std::nullopt, QStringLiteral("HISTORY_READ_FAILED"));
    }
  }
  return 0;
}
