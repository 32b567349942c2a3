#pragma once

#include <functional>

namespace plat::sim {

// Runs each job on a thread other than the caller's, at once and concurrently with other jobs (a job that
// sleeps holds up no other). Threads that finished a job wait for the next one instead of ending, so a
// completion costs a wake-up rather than a thread start.
void run_on_completion_worker(std::function<void()> job);

}  // namespace plat::sim
