// fake-halvix-cli: plays the backend for tests. Logs each call, then answers from the scenario file matched
// on the argument vector, in the state the earlier calls of the log left (turns.hpp); unscripted commands fail
// with an error line.
#include "call_log.hpp"
#include "scenario.hpp"
#include "turns.hpp"

#include <unistd.h>

#include <exception>
#include <string>

namespace {

[[noreturn]] void fail(const std::string& code, const std::string& message) {
  const std::string line = "halvix: " + code + ": " + message + "\n";
  (void)!write(STDERR_FILENO, line.data(), line.size());
  fake_cli::append_to_log({{"kind", "answered"}, {"pid", getpid()}, {"exit", 2}, {"code", code}});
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
  fake_cli::Turn turn;
  try {
    // This call's turn comes after every call the log holds so far.
    std::vector<std::vector<std::string>> calls = fake_cli::logged_calls();
    calls.push_back(arguments);
    turn = fake_cli::replay(scenario, calls).back();
  } catch (const std::exception& error) {
    fake_cli::append_to_log(fake_cli::describe_call(argc, argv, scenario.record_env));
    fail("FAKE_SCENARIO_INVALID", error.what());
  }
  fake_cli::append_to_log(fake_cli::describe_call(argc, argv, scenario.record_env));

  if (!turn.command || turn.answer.is_null()) {
    std::string joined;
    for (const std::string& argument : arguments) joined += (joined.empty() ? "" : " ") + argument;
    fail("FAKE_UNSCRIPTED", joined);
  }
  try {
    fake_cli::play_answer(turn.answer, turn.arguments, turn.state);
  } catch (const std::exception& error) {
    fail("FAKE_SCENARIO_INVALID", error.what());
  }
}
