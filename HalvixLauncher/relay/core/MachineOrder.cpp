#include "relay/core/MachineOrder.h"

#include <QCollator>
#include <QLocale>
#include <QSet>

namespace {

struct SortKey {
  bool local;
  bool busy;
  std::optional<bool> online;
  const QString* name;
};

bool precedes(const SortKey& a, const SortKey& b, const QCollator& collator) {
  if (a.local != b.local) return a.local;
  if (a.busy != b.busy) return a.busy;
  if (a.online != b.online) return a.online == true;
  return collator.compare(*a.name, *b.name) < 0;
}

}  // namespace

void orderMachines(std::vector<FlightTopologyNode>& machines, const std::vector<FlightBinding>& bindings) {
  QSet<QString> busyMachines;
  for (const FlightBinding& binding : bindings) {
    if (binding.inflightCount > 0) busyMachines.insert(binding.machineId);
  }
  // The user's locale; the C locale would compare code points and ignore the numeric mode.
  QLocale locale;
  if (locale.language() == QLocale::C) locale = QLocale(QLocale::English, QLocale::UnitedStates);
  QCollator collator(locale);
  collator.setNumericMode(true);
  collator.setCaseSensitivity(Qt::CaseInsensitive);

  std::vector<SortKey> keys;
  keys.reserve(machines.size());
  for (const FlightTopologyNode& machine : machines) {
    keys.push_back({machine.local, busyMachines.contains(machine.id), machine.online, &machine.name});
  }
  // Insertion sort over positions: each machine moves left past every machine it precedes, and stops at the
  // first one it does not.
  std::vector<std::size_t> order(machines.size());
  for (std::size_t index = 0; index < order.size(); ++index) {
    std::size_t position = index;
    while (position > 0 && precedes(keys[index], keys[order[position - 1]], collator)) {
      order[position] = order[position - 1];
      --position;
    }
    order[position] = index;
  }
  std::vector<FlightTopologyNode> sorted;
  sorted.reserve(machines.size());
  for (const std::size_t index : order) sorted.push_back(std::move(machines[index]));
  machines = std::move(sorted);
}
