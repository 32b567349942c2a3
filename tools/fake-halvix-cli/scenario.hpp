#pragma once
// The scenario file: which answer each exact argument vector gets.
//
// {
//   "record_env": ["HALVIX_APP_RECORDER"],          environment variables each log entry records
//   "state": {"desktop": true},                      where the state starts (see turns.hpp)
//   "commands": [
//     {"argv": ["app-control", "--action", "status"],  arguments after argv[0], matched exactly
//      "answers": [ <answer>, ... ]}                 the n-th call gets the n-th answer; the last one repeats
//     {"argv_prefix": ["mobile-xcode", "--action"], "answers": [...]}
//                                                    matches every vector that begins so (arguments that
//                                                    change per call, such as a fresh folder name)
//   ]
// }
//
// An answer runs its steps in order, then exits with "exit" (default 0) or, with "signal", kills itself; with
// "set": {"name": value} it changes the state for its own steps and later calls (see turns.hpp):
//   {"out": "text"}  {"err": "text"}                 write to standard output or standard error
//   {"json": {...}}                                   write the value (its templates resolved, see turns.hpp) to
//                                                     standard output as compact JSON
//   {"fill": 131072, "text": "x", "stream": "out"}  write that many bytes of the repeated text
//   {"sleep_ms": 250}                                 pause
//   {"wait_for_file": "/path"}                        pause until the file exists (at most two minutes)
//   {"holder_ms": 60000, "holder_out": "text"}        leave a child holding standard output and error; it
//                                                     writes its text after that time, then exits
//   {"write_file": "/path", "content": "text", "mode": "0600"}
//                                                     write a file (its folders made 0700) with that octal mode,
//                                                     as the backend writes its credential files; with
//                                                     "from": "/other" instead of "content", that file's bytes
//   {"remove_file": "/path"}                          remove a file (one already gone is fine), as the backend
//                                                     removes a credential when it unpairs
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace fake_cli {

struct Scenario {
  std::vector<std::string> record_env;
  nlohmann::json commands = nlohmann::json::array();
  nlohmann::json state = nlohmann::json::object();
};

// The scenario named by FAKE_HALVIX_SCENARIO; an empty one when unset. Throws on an unreadable file.
Scenario load_scenario();
// The scenario in that file. Throws when it cannot be read.
Scenario load_scenario(const std::string& path);

// Whether the command's "argv" (or "argv_prefix") matches `arguments`. Throws for a command that has neither.
bool matches(const nlohmann::json& command, const std::vector<std::string>& arguments);
// The first command scripted for `arguments`, or none.
std::optional<nlohmann::json> command_for(const Scenario& scenario, const std::vector<std::string>& arguments);

// Runs an answer's steps for a call with these arguments in this state, then ends the process as it says.
[[noreturn]] void play_answer(const nlohmann::json& answer, const std::vector<std::string>& arguments,
                              const nlohmann::json& state);

}  // namespace fake_cli
