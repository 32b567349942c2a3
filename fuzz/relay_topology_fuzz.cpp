// The relay's topology reply on any bytes: the body as the relay session reads it, the parser, and an accepted
// snapshot shown by the diagram model (cards, layout, a few animation frames). An accepted snapshot names
// exactly one machine that is this Mac, and every id within a list once.
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSettings>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "private_directory.hpp"
#include "relay/core/TopologyParser.h"
#include "topology/core/FlightTopologyModel.h"

namespace {

// The seeds name this machine; the first input byte picks the server clock offset, extremes included.
const QString kSelfId = QStringLiteral("mac-1");
constexpr double kOffsets[] = {0, 0.25, -3600, 1e300, -1e300};

template <typename Element>
bool idsUnique(const std::vector<Element>& elements) {
  QSet<QString> ids;
  for (const Element& element : elements) ids.insert(element.id);
  return static_cast<std::size_t>(ids.size()) == elements.size();
}

void fail(const char* what) {
  std::fprintf(stderr, "accepted topology: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const halvix::fuzz::PrivateDirectory directory("relay-topology");
  static const QSettings defaults(QString::fromStdString(directory.path + "/defaults.ini"), QSettings::IniFormat);
  const double offset = kOffsets[data[0] % std::size(kOffsets)];
  const QByteArray body(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(body, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return 0;

  auto snapshot = parseTopologyDocument(document.object(), kSelfId, offset);
  if (!snapshot) return 0;
  const auto local = std::count_if(snapshot->machines.begin(), snapshot->machines.end(),
                                   [](const FlightTopologyNode& machine) { return machine.local; });
  if (local != 1 || snapshot->machines.empty() || !snapshot->machines.front().local) fail("this Mac is not first");
  if (!idsUnique(snapshot->clients) || !idsUnique(snapshot->machines) || !idsUnique(snapshot->conversations) ||
      !idsUnique(snapshot->bindings) || !idsUnique(snapshot->links) || !idsUnique(snapshot->calls)) {
    fail("an id twice in one list");
  }

  double media = 100;
  const FlightTime wall = 1772359200;  // the seeds' "now", 2026-03-01T10:00:00Z
  FlightTopologyModel::Environment environment;
  environment.mediaTime = [&media] { return media; };
  environment.now = [wall] { return wall; };
  environment.random = [] { return 0.5; };
  environment.motionAllowed = [] { return true; };
  environment.animationVisible = [] { return true; };
  environment.hostName = [] { return QStringLiteral("Studio"); };
  FlightTopologyModel model(defaults, false, environment);
  model.setViewSize(1100, 700);
  model.setSnapshot(std::move(*snapshot));
  for (int frame = 0; frame < 3; ++frame, media += 1.0 / 60) model.tick(true);
  model.setViewSize(320, 200);
  model.scrollWheel(10, -500);
  return 0;
}
