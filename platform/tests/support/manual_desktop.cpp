#include "support/manual_desktop.hpp"

ManualDesktop::ManualDesktop(const std::string& description, std::string log_path) {
  desktop = plat::sim::Desktop::from_json(description, plat::sim::Desktop::Options{clock, std::move(log_path)});
}

std::vector<nlohmann::json> ManualDesktop::log(const std::string& kind) const {
  std::vector<nlohmann::json> entries;
  for (const auto& line : desktop->event_log()) {
    auto entry = nlohmann::json::parse(line);
    if (kind.empty() || entry["kind"] == kind) entries.push_back(entry);
  }
  return entries;
}
