#pragma once
// A program of the tests' desktop (the X server, a window manager): started with the caller's environment and the
// changes asked for, its standard streams on the null device, and ended with the thread that started it even where
// no destructor runs (a crash, a test that aborts, a process left to exit with its owner alive).
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

// The process started, or -1 when it could not be. `environment` adds or replaces variables ("NAME", "value").
// Descriptors the caller left without close-on-exec stay open in the program.
pid_t startTiedProcess(std::vector<std::string> arguments,
                       const std::vector<std::pair<std::string, std::string>>& environment = {});
// Asks it to end (SIGTERM) and waits until it has.
void endTiedProcess(pid_t process);
