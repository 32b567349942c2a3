#pragma once
// Turns the relay's topology reply into a snapshot, all or nothing: every element well formed, every id
// unique within its list, exactly one machine that is this Mac, every reference resolved; otherwise no
// snapshot (the caller files the reply as undecodable). Only malformed background programs of a machine
// are dropped one by one.
#include "relay/core/FlightTopologySnapshot.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// `selfId` is the machine id of the credential the reply was fetched with. `serverClockOffset` (local
// clock minus server clock, seconds) is added to every date, so the snapshot holds local-clock instants.
std::optional<FlightTopologySnapshot> parseTopologyDocument(const QJsonObject& document, const QString& selfId,
                                                            double serverClockOffset);
