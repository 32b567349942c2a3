// The plans and library pages' readers of backend replies: the input, parsed as one JSON object, answers every
// command of a plans list with its detail, and of a library list, scan page and MCP inspection, and the rows
// and cells are built from what was read. Nothing may crash or loop.
#include "library/core/LocalPlansCore.h"
#include "library/core/MachineLibraryCore.h"
#include "library/core/PlanRules.h"

#include <QJsonDocument>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace {

struct NullPlansView : PlansView {
  void pageChanged(const PlansPageState&) override {}
  void listReloaded(const std::vector<QJsonObject>& plans, std::optional<int>, bool project) override {
    for (const QJsonObject& entry : plans) {
      plans::rowTitle(entry);
      plans::rowSubtitle(entry, project, QTimeZone::utc());
    }
  }
};

struct NullLibraryView : MachineLibraryView {
  std::function<void(std::optional<int>)> chosen;
  void pageChanged(const MachineLibraryPageState&) override {}
  void rowsReloaded(bool) override {}
  void pickServer(const QStringList&, std::function<void(std::optional<int>)> pick) override { chosen = std::move(pick); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  if (!document.isObject()) return 0;
  const QJsonObject reply = document.object();
  int budget = 64;  // each command answered at once; a reply that keeps asking for pages stops here
  const BackendRun run = [&reply, &budget](const QStringList&, BackendCompletion done) {
    if (budget-- > 0) done(0, reply, QStringLiteral("UPDATE_FAILED"));
  };

  NullPlansView plansView;
  LocalPlansCore plansCore(run, false, PlansDesktop{[](const QString&) {}, [](const QString&) { return false; }});
  plansCore.attach(&plansView);
  plansCore.switchSource(std::nullopt, QStringLiteral("/p"), std::nullopt);
  plansCore.loadMore();
  plansCore.loadMoreDetail();
  plansCore.copyResume();

  budget = 64;
  NullLibraryView libraryView;
  MachineLibraryCore library(run, [](int, std::function<void()>) {});
  library.attach(&libraryView);
  library.activate(QStringLiteral("skill"));
  for (int row = 0; row < int(library.entries().size()) && row < 64; ++row) {
    if (library.isHeading(row)) {
      library.toggleGroup(row);
      library.headingCell(row);
      library.toggleGroupSelection(row);
    } else {
      library.entryCell(row);
      library.toggleCandidate(row, true);
    }
  }
  library.inspectMcp(QStringLiteral("/c.json"));
  if (libraryView.chosen) libraryView.chosen(0);
  budget = 64;
  library.addSelected();
  return 0;
}
