#pragma once
// The scenario file: which answer each exact argument vector gets.
//
// {
//   "record_env": ["HALVIX_APP_RECORDER"],          environment variables each log entry records
//   "commands": [
//     {"argv": ["app-control", "--action", "status"],  arguments after argv[0], matched exactly
//      "answers": [ <answer>, ... ]}                 the n-th call gets the n-th answer; the last one repeats
//     {"argv_prefix": ["mobile-xcode", "--action"], "answers": [...]}
//                                                    matches every vector that begins so (arguments that
//                                                    change per call, such as a fresh folder name)
//   ]
// }
//
// An answer runs its steps in order, then exits with "exit" (default 0) or, with "signal", kills itself:
//   {"out": "text"}  {"err": "text"}                 write to standard output or standard error
//   {"json": {...}}                                   write the value to standard output as compact JSON
//   {"fill": 131072, "text": "x", "stream": "out"}  write that many bytes of the repeated text
//   {"sleep_ms": 250}                                 pause
//   {"wait_for_file": "/path"}                        pause until the file exists (at most two minutes)
//   {"holder_ms": 60000, "holder_out": "text"}        leave a child holding standard output and error; it
//                                                     writes its text after that time, then exits
//   {"write_file": "/path", "content": "text", "mode": "0600"}
//                                                     write a file (its folders made 0700) with that octal mode,
//                                                     as the backend writes its credential files
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace fake_cli {

struct Scenario {
  std::vector<std::string> record_env;
  nlohmann::json commands = nlohmann::json::array();
};

// The scenario named by FAKE_HALVIX_SCENARIO; an empty one when unset. Throws on an unreadable file.
Scenario load_scenario();
// The scenario in that file. Throws when it cannot be read.
Scenario load_scenario(const std::string& path);

// The command scripted for `arguments` (its "argv" or "argv_prefix" and its "answers"), or none.
std::optional<nlohmann::json> command_for(const Scenario& scenario, const std::vector<std::string>& arguments);

// Runs an answer's steps, then ends the process as the answer says.
[[noreturn]] void play_answer(const nlohmann::json& answer);

}  // namespace fake_cli
