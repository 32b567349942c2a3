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
  const std::size_t call_number = fake_cli::earlier_calls(arguments);
  fake_cli::append_to_log(fake_cli::describe_call(argc, argv, scenario.record_env));

  std::optional<nlohmann::json> answers;
  try {
    answers = fake_cli::answers_for(scenario, arguments);
  } catch (const std::exception& error) {
    fail("FAKE_SCENARIO_INVALID", error.what());
  }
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
