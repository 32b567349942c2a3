#pragma once
// The call log named by FAKE_HALVIX_LOG: one JSON line per event, each with "at", the wall-clock milliseconds
// when it was written.
//   {"kind": "call", "argv": [...], "pid": N, "env": {...}, "stdin": "/dev/null",
//    "stdout": {"type": "pipe"|"file"|"other", "unlinked": bool, "same_as_stderr": bool}, "extra_fds": [...]}
//   {"kind": "holder", "pid": N}      a child left holding the output
//   {"kind": "answered", "pid": N, "exit": N}   the call's process ends with that status ("signal": N when it
//                                     kills itself; "code" when the fake refuses it: "FAKE_UNSCRIPTED",
//                                     "FAKE_SCENARIO_INVALID")
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace fake_cli {

// Describes this process as it was started: arguments, recorded environment, standard streams, descriptors.
nlohmann::json describe_call(int argc, char** argv, const std::vector<std::string>& record_env);

// Appends one line; a no-op without FAKE_HALVIX_LOG.
void append_to_log(const nlohmann::json& entry);

// The arguments (after argv[0]) of every call the log at `path` holds, in order; none without a log.
std::vector<std::vector<std::string>> logged_calls(const std::string& path);
// The same for the log named by FAKE_HALVIX_LOG.
std::vector<std::vector<std::string>> logged_calls();

}  // namespace fake_cli
