#pragma once
// A relay topology of a given size for the fake relay, and the relay's scenario around it, as the launcher's page
// benchmarks show them.
#include <QJsonArray>
#include <QJsonObject>

// Half the cards clients, the rest machines (the first one this Mac, "m-self"); each client has `lanes`
// conversations and each machine `lanes` project folders, and conversation k of client i is linked to folder k
// of machine (7i + k) mod machines, so the links spread over the machines. Every link is appended to `routes`
// as the fake relay's event stream wants it, to send calls along it.
QJsonObject relayTopology(int cards, int lanes, QJsonArray& routes);

// The fake relay's scenario that answers with `topology` and streams `callsPerSecond` calls along `routes`; with
// none, its event long poll is held its full 25 s and brings nothing, as at rest.
QJsonObject relayScenario(const QJsonObject& topology, const QJsonArray& routes, double callsPerSecond);
