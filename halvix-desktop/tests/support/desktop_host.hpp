#pragma once
// The built halvix-desktop run as a caller runs it: all input written (from a thread, so answers never
// block it), standard input closed, every answer line collected, the exit status and standard error kept.
#include <optional>
#include <string>
#include <vector>

namespace halvix::test {

// build/Halvix.app/Contents/MacOS/halvix-desktop
std::string desktop_host_path();

struct HostRun {
  std::vector<std::string> lines;  // standard output, one entry per line, without line feeds
  std::optional<int> status;       // none when the process did not end in time
  std::string error_output;        // standard error
};

// `environment` entries ("NAME=value") override the test's own; HALVIX_SIM_DESKTOP is empty (the built-in
// desktop) unless given.
HostRun run_desktop_host(const std::string& input, std::vector<std::string> environment = {},
                         std::vector<std::string> arguments = {});

// A file in tests/data.
std::string test_data(const std::string& name);

}  // namespace halvix::test
