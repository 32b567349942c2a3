#include "support/desktop_host.hpp"

#include <thread>

#include "support/child_process.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"

namespace halvix::test {

std::string desktop_host_path() { return std::string(HALVIX_BUNDLE_CONTENTS) + "/MacOS/halvix-desktop"; }

std::string test_data(const std::string& name) { return std::string(HALVIX_TEST_DATA) + "/" + name; }

HostRun run_desktop_host(const std::string& input, std::vector<std::string> environment,
                         std::vector<std::string> arguments) {
  TempDir dir;
  const std::string stderr_path = dir.path("stderr");
  environment.insert(environment.begin(), "HALVIX_SIM_DESKTOP=");
  arguments.insert(arguments.begin(), desktop_host_path());
  HostRun run;
  {
    ChildProcess host(arguments, environment, stderr_path);
    std::thread writer([&] {
      host.write(input);
      host.close_stdin();
    });
    while (auto line = host.read_line(std::chrono::seconds(60))) run.lines.push_back(std::move(*line));
    writer.join();
    run.status = host.wait(std::chrono::seconds(60));
  }
  run.error_output = read_file(stderr_path);
  return run;
}

}  // namespace halvix::test
