#pragma once
// The agent road the demo plays on the built-in sample application, one request at a time: each step
// names its request in a few words, sends it, and tells whether the answer is the one the road expects.
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "host_process.hpp"

namespace demo {

using nlohmann::json;

// What one step's answer says, in a few words, and whether the road expected it.
struct Outcome {
  std::string text;
  bool as_expected = true;
};

struct Output {
  bool json_lines = false;  // print the exact request and answer lines instead of the readable ones
};

class Road {
 public:
  // Called after each step with its method, so pictures can mark moments.
  using StepHook = std::function<void(const std::string& method)>;

  // `sample_pid`: the sample application's pid on the host's desktop.
  Road(HostProcess& host, Output output, std::int32_t sample_pid, StepHook after_step);

  // Plays the whole road; false when a step's answer was not the expected one or the host fell silent.
  bool play();

 private:
  using Summary = std::function<Outcome(const json& result)>;

  // A step whose answer should be a result.
  std::optional<json> step(const std::string& method, const json& params, const std::string& shown,
                           const Summary& summary);
  // A step the host should refuse with `code`; `why` says why the road expects that.
  void refused_step(const std::string& method, const json& params, const std::string& shown, const std::string& code,
                    const std::string& why);
  std::optional<json> send(const std::string& id, const std::string& method, const json& params,
                           const std::string& shown, std::string& line);
  void report(const std::string& shown, const Outcome& outcome);

  Outcome observed(const json& result);
  std::string element_id(const std::string& identifier) const;

  HostProcess& host_;
  Output output_;
  std::int32_t sample_pid_;
  StepHook after_step_;
  int steps_ = 0;
  bool all_expected_ = true;
  json target_;
  std::string snapshot_;
  json elements_ = json::array();
};

}  // namespace demo
