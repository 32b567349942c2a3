#pragma once
// The diagram both topology benchmarks measure: 40 cards (20 clients with two conversations each, 20 machines with
// two folders each, the first machine this Mac) and 100 packets spread over the stages.
#include "topology/core/FlightTopologyModel.h"

#include <QString>

#include <vector>

namespace bench_scene {

// A stepped media clock and wall clock the benchmark owns, a fixed random rest and motion allowed.
inline FlightTopologyModel::Environment diagramEnvironment(const double& media, const FlightTime& wall)
{
  FlightTopologyModel::Environment env;
  env.mediaTime = [&media] { return media; };
  env.now = [&wall] { return wall; };
  env.random = [] { return 0.5; };
  env.motionAllowed = [] { return true; };
  return env;
}

inline FlightTopologySnapshot diagramSnapshot(FlightTime wall)
{
  FlightTopologySnapshot s;
  s.clientsKnown = true;
  for (int i = 0; i < 20; ++i) {
    const QString n = QString::number(i);
    FlightTopologyNode client;
    client.id = "client-" + n;
    client.name = "Client " + n;
    client.online = true;
    client.trust = "verified";
    s.clients.push_back(client);
    FlightTopologyNode machine;
    machine.id = "machine-" + n;
    machine.name = "Machine " + n;
    machine.online = true;
    machine.local = i == 0;
    machine.status = "在线";
    s.machines.push_back(machine);
    for (int k = 0; k < 2; ++k) {
      FlightConversation c;
      c.id = "conv-" + n + "-" + QString::number(k);
      c.clientId = client.id;
      c.state = "active";
      c.startedAt = wall - 600;
      s.conversations.push_back(c);
      FlightBinding b;
      b.id = "bind-" + n + "-" + QString::number(k);
      b.machineId = machine.id;
      b.kind = "folder";
      b.label = "project " + QString::number(k);
      s.bindings.push_back(b);
    }
  }
  return s;
}

inline std::vector<StarPacket> diagramPackets(double media)
{
  std::vector<StarPacket> packets;
  for (int i = 0; i < 100; ++i) {
    StarPacket p;
    const QString client = QString::number(i % 20), machine = QString::number((i * 7) % 20);
    p.id = "call-" + QString::number(i);
    p.leftId = "client-" + client;
    p.rightId = "machine-" + machine;
    p.returning = i % 3 == 0;
    p.conversationId = "conv-" + client + "-0";
    p.bindingId = "bind-" + machine + "-1";
    p.observed = "started";
    p.stage = i % 5;
    p.t = 0.1 + 0.008 * i;
    p.orbitStart = -1;
    p.orbitEnd = 1.5;
    p.hold = 5;
    p.started = media;
    packets.push_back(p);
  }
  return packets;
}

}  // namespace bench_scene
