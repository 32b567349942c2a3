#include <cerrno>

#include "desktop_impl.hpp"
#include "proc_reader.hpp"

// Simulated processes overlay the real process table for the pids the description lists.
namespace plat::sim {
namespace {

const ProcessState* listed(const State& state, std::int32_t pid) {
  auto it = state.processes.find(pid);
  return it == state.processes.end() ? nullptr : &it->second;
}

}  // namespace

std::int32_t SimProcessTable::own_pid() { return d_.own_pid; }

std::optional<ProcessStart> SimProcessTable::start_time(std::int32_t pid) {
  {
    auto lock = d_.enter();
    if (auto* process = listed(d_.state, pid)) {
      if (process->life != Life::alive || !process->start_readable) return std::nullopt;
      return process->start;
    }
  }
  return proc::read_start(pid);
}

std::optional<std::string> SimProcessTable::executable_path(std::int32_t pid) {
  {
    auto lock = d_.enter();
    if (auto* process = listed(d_.state, pid)) {
      if (process->life != Life::alive || !process->executable_readable) return std::nullopt;
      return process->executable;
    }
  }
  return proc::read_executable(pid);
}

int SimProcessTable::signal_probe(std::int32_t pid) {
  {
    auto lock = d_.enter();
    if (auto* process = listed(d_.state, pid)) return process->life == Life::alive ? 0 : ESRCH;
  }
  return proc::signal_probe(pid);
}

std::optional<std::int32_t> SimProcessTable::parent_pid(std::int32_t pid) {
  {
    auto lock = d_.enter();
    if (auto* process = listed(d_.state, pid)) {
      if (process->life != Life::alive) return std::nullopt;
      return process->ppid.value_or(1);
    }
  }
  return proc::read_parent(pid);
}

}  // namespace plat::sim
