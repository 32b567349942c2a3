#pragma once
// A relay topology of a given size for the fake relay, as the launcher's page benchmarks show it.
#include <QJsonArray>
#include <QJsonObject>

// Half the cards clients, the rest machines (the first one this Mac, "m-self"); each client has `lanes`
// conversations and each machine `lanes` project folders, and conversation k of client i is linked to folder k
// of machine (7i + k) mod machines, so the links spread over the machines. Every link is appended to `routes`
// as the fake relay's event stream wants it, to send calls along it.
QJsonObject relayTopology(int cards, int lanes, QJsonArray& routes);
