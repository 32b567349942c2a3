#pragma once
// Lets the flight home's model reach the launcher's history area: it forwards the relay context and the
// history source to whichever history area the host holds.
#include "home/core/FlightHomeOwner.h"
#include "shell/LauncherAreas.h"

class FlightHistoryBridge : public FlightHistoryController {
public:
    void setArea(LocalHistoryArea& historyArea) { area = &historyArea; }

    void updateTopology(const FlightTopologySnapshot& snapshot) override { area->updateTopology(snapshot); }
    void clearTopologyContext() override { area->clearTopologyContext(); }
    std::optional<QString> historyConfigPath() const override { return area->historyConfigPath(); }
    void switchHistory(const std::optional<QString>& path) override { area->switchHistory(path); }

private:
    LocalHistoryArea* area = nullptr;
};
