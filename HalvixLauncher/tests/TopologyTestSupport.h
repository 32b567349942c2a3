#pragma once
// Shared set-up of the diagram model's tests: stepped clocks, a fixed random source, switches for motion and
// visibility, saved orders in a temporary folder, and small snapshot builders.
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

#include "relay/core/FlightTopologySnapshot.h"
#include "topology/core/FlightTopologyModel.h"

// Clocks and switches the test sets; the model reads them through its environment.
struct TopologyWorld {
  double media = 1000;  // media time, seconds
  FlightTime wall = 1'700'000'000;  // wall clock, seconds since the epoch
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

inline FlightTopologyNode makeClient(const char* id, const char* name, std::optional<bool> online = true)
{
  FlightTopologyNode n;
  n.id = QString::fromUtf8(id);
  n.name = QString::fromUtf8(name);
  n.online = online;
  n.status = online ? (*online ? QStringLiteral("已连接") : QStringLiteral("离线")) : QStringLiteral("状态未知");
  n.symbol = QStringLiteral("circle");
  n.trust = QStringLiteral("verified");
  n.productKey = n.name;
  return n;
}

inline FlightTopologyNode makeMachine(const char* id, const char* name, bool local = false,
                                      std::optional<bool> online = true)
{
  FlightTopologyNode n;
  n.id = QString::fromUtf8(id);
  n.name = QString::fromUtf8(name);
  n.online = online;
  n.local = local;
  n.status = online ? (*online ? QStringLiteral("在线") : QStringLiteral("离线")) : QStringLiteral("状态未知");
  n.symbol = QStringLiteral("laptopcomputer");
  n.trust = QStringLiteral("verified");
  return n;
}

inline FlightConversation makeConversation(const char* id, const char* clientId)
{
  FlightConversation c;
  c.id = QString::fromUtf8(id);
  c.clientId = QString::fromUtf8(clientId);
  c.state = QStringLiteral("idle");
  return c;
}

inline FlightBinding makeBinding(const char* id, const char* machineId, const char* label = "project")
{
  FlightBinding b;
  b.id = QString::fromUtf8(id);
  b.machineId = QString::fromUtf8(machineId);
  b.kind = QStringLiteral("folder");
  b.label = QString::fromUtf8(label);
  b.state = QStringLiteral("idle");
  return b;
}
