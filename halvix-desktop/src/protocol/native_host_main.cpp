#include "protocol/native_host_main.hpp"

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <system_error>
#include <thread>

#include "platform/platform.hpp"
#include "protocol/main_thread_queue.hpp"
#include "protocol/serve_requests.hpp"

namespace halvix {

void fatal_stop(std::string_view message) {
  std::string line(message);
  line += '\n';
  [[maybe_unused]] auto written = ::write(STDERR_FILENO, line.data(), line.size());
  std::_Exit(1);
}

void ensure_main_thread_application() {
  if (::gettid() != ::getpid()) fatal_stop("native helper starts on main thread");
  plat::current().app().ensure_shared_application();
}

void service_worker_main(const std::vector<std::string>& arguments) { serve_requests(arguments); }

// An observation builds and drops megabytes of small blocks on the service worker. With the allocator's default
// the worker's arena hands freed memory back after a large observation and faults it in again for the next one,
// which costs more than the observation itself; the host keeps what it freed for its next requests instead.
void keep_freed_memory() { mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024); }

int native_host_main(int argc, char** argv) {
  // A caller that closes its end of standard output makes the next write fail instead of killing us.
  std::signal(SIGPIPE, SIG_IGN);
  keep_freed_memory();
  ensure_main_thread_application();

  const std::vector<std::string> arguments(argv, argv + argc);
  std::atomic<bool> finished{false};
  std::atomic<bool> failed{false};
  std::thread worker;
  try {
    worker = std::thread([&] {
      try {
        service_worker_main(arguments);
      } catch (const std::exception& failure) {
        std::fprintf(stderr, "halvix-desktop: %s\n", failure.what());
        failed = true;
      } catch (...) {
        failed = true;
      }
      finished = true;
      plat::current().app().wake_main_run_loop();
    });
  } catch (const std::system_error&) {
    fatal_stop("failed to spawn thread");
  }

  while (!finished) {
    plat::current().app().run_main_loop_slice(std::chrono::milliseconds(20));
    drain_main_thread_queue();
  }
  worker.join();
  return failed ? 1 : 0;
}

}  // namespace halvix
