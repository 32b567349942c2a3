#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/process_table.hpp"

// Process facts of real processes, read from /proc.
namespace plat::sim::proc {

struct StatFields {
  char state = '?';
  std::int32_t ppid = 0;
  std::uint64_t start_ticks = 0;  // clock ticks after boot
};

std::optional<StatFields> read_stat(std::int32_t pid);
// Start time as wall-clock seconds and microseconds (boot time plus the start ticks). nullopt for a zombie.
std::optional<ProcessStart> read_start(std::int32_t pid);
std::optional<std::string> read_executable(std::int32_t pid);
// kill(pid, 0), with a zombie reported as ESRCH.
int signal_probe(std::int32_t pid);
std::optional<std::int32_t> read_parent(std::int32_t pid);

}  // namespace plat::sim::proc
