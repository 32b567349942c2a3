// fake-halvix-cli: plays the backend for tests. Logs each call, then answers from the scenario file matched
// on the exact argument vector; unscripted commands fail with an error line.
#include "call_log.hpp"
#include "scenario.hpp"

#include <unistd.h>

#include <exception>
#include <string>

namespace {

[[noreturn]] void fail(const std::string& code, const std::string& message) {
  const std::string line = "halvix: " + code + ": " + message + "\n";
  (void)!write(STDERR_FILENO, line.data(), line.size());
  _exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  fake_cli::Scenario scenario;
  try {
    scenario = fake_cli::load_scenario();
  } catch (const std::exception& error) {
    fake_cli::append_to_log(fake_cli::describe_call(argc, argv, {}));
    fail("FAKE_SCENARIO_INVALID", error.what());
  }
  std::optional<nlohmann::json> answers;
  std::size_t call_number = 0;
  try {
    // A prefix command counts every earlier call it matched; an exact one the calls with the same arguments.
    const std::optional<nlohmann::json> command = fake_cli::command_for(scenario, arguments);
    if (command && command->contains("argv_prefix")) {
      call_number = fake_cli::earlier_calls((*command)["argv_prefix"].get<std::vector<std::string>>(), true);
    } else {
      call_number = fake_cli::earlier_calls(arguments);
    }
    if (command) answers = command->at("answers");
  } catch (const std::exception& error) {
    fake_cli::append_to_log(fake_cli::describe_call(argc, argv, scenario.record_env));
    fail("FAKE_SCENARIO_INVALID", error.what());
  }
  fake_cli::append_to_log(fake_cli::describe_call(argc, argv, scenario.record_env));

  if (!answers || !answers->is_array() || answers->empty()) {
    std::string joined;
    for (const std::string& argument : arguments) joined += (joined.empty() ? "" : " ") + argument;
    fail("FAKE_UNSCRIPTED", joined);
  }
  const std::size_t index = std::min(call_number, answers->size() - 1);
  try {
    fake_cli::play_answer((*answers)[index]);
  } catch (const std::exception& error) {
    fail("FAKE_SCENARIO_INVALID", error.what());
  }
}
