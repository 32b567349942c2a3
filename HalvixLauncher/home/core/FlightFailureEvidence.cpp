#include "home/core/FlightFailureEvidence.h"

void FlightFailureEvidence::record(const QString& linkId, Entry entry) {
  if (const auto found = entries_.find(linkId); found != entries_.end()) {
    order_.erase(found->age);
    entries_.erase(found);
  }
  order_.push_back(linkId);
  entries_.insert(linkId, Stored{std::move(entry), std::prev(order_.end())});
  while (entries_.size() > kMaxLinks) {
    entries_.remove(order_.front());
    order_.pop_front();
  }
}

std::optional<FlightFailureEvidence::Entry> FlightFailureEvidence::find(const QString& linkId) const {
  const auto found = entries_.constFind(linkId);
  if (found == entries_.cend()) return std::nullopt;
  return found->entry;
}

void FlightFailureEvidence::clear() {
  entries_.clear();
  order_.clear();
}
