#pragma once
// Shared set-up of the diagram model's tests: stepped clocks, a fixed random source, switches for motion and
// visibility, saved orders in a temporary folder, and snapshots read by the real parser from the fake
// relay's scenario files in data/topology.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "relay/core/FlightTopologySnapshot.h"
#include "relay/core/TopologyParser.h"
#include "support/JsonEdit.h"
#include "topology/core/FlightTopologyModel.h"

// The topology document a scenario of data/topology has the fake relay answer (its first answer).
inline QJsonObject topologyDocument(const char* scenario)
{
  QFile file(QStringLiteral(HALVIX_TEST_DATA "/topology/") + scenario + ".json");
  if (!file.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "cannot read scenario " << scenario;
    return {};
  }
  for (const QJsonValue route : QJsonDocument::fromJson(file.readAll()).object().value("routes").toArray()) {
    if (route["path"] == QStringLiteral("/api/desktop/topology"))
      return route["answers"][0]["json"].toObject();
  }
  ADD_FAILURE() << "no topology answer in " << scenario;
  return {};
}

// The snapshot the relay client makes of a document (no clock offset).
inline FlightTopologySnapshot parsedSnapshot(const QJsonObject& document)
{
  auto snapshot = parseTopologyDocument(document, document.value("selfMachineId").toString(), 0);
  if (!snapshot) {
    ADD_FAILURE() << "the fixture does not parse";
    return {};
  }
  return *snapshot;
}

// A scenario's snapshot, its document edited first when asked.
inline FlightTopologySnapshot fixtureSnapshot(const char* scenario,
                                              const std::function<void(QJsonObject&)>& edit = {})
{
  QJsonObject document = topologyDocument(scenario);
  if (edit)
    edit(document);
  return parsedSnapshot(document);
}

// Clocks and switches the test sets; the model reads them through its environment.
struct TopologyWorld {
  double media = 1000;  // media time, seconds
  FlightTime wall = 1'772'359'200;  // wall clock: 2026-03-01T10:00:00Z, the scenarios' "now"
  double random = 0.5;
  bool motion = true;
  bool visible = true;
  QTemporaryDir folder;
  std::unique_ptr<QSettings> settings =
      std::make_unique<QSettings>(folder.filePath("defaults.ini"), QSettings::IniFormat);

  void advance(double seconds)
  {
    media += seconds;
    wall += seconds;
  }

  FlightTopologyModel::Environment environment()
  {
    FlightTopologyModel::Environment env;
    env.mediaTime = [this] { return media; };
    env.now = [this] { return wall; };
    env.random = [this] { return random; };
    env.motionAllowed = [this] { return motion; };
    env.animationVisible = [this] { return visible; };
    env.hostName = [] { return QStringLiteral("studio-mac"); };
    return env;
  }

  std::unique_ptr<FlightTopologyModel> model(bool sandbox = false)
  {
    settings->sync();
    auto m = std::make_unique<FlightTopologyModel>(*settings, sandbox, environment());
    m->setViewSize(1100, 700);
    return m;
  }

  // Frame steps of 1/60 s for `seconds`, the view visible as set.
  void run(FlightTopologyModel& model, double seconds)
  {
    for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60) {
      advance(1.0 / 60);
      model.tick(visible);
    }
  }
};
