#pragma once
// Runs a program as a test's subprocess: argument vector, environment changes, standard output and error
// captured, standard input from the null device or, when asked, from a pipe the test writes.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// Sets (or, without a value, removes) one environment variable of the child.
struct EnvChange {
  std::string name;
  std::optional<std::string> value;
};

struct ProcessResult {
  bool exited = false;   // ended by exit (status below) rather than by a signal
  int status = -1;       // exit status, or the signal number
  bool timedOut = false;
  std::string out;
  std::string err;
};

class ChildProcess {
 public:
  enum class Input { nullDevice, pipe };
  ChildProcess(const std::vector<std::string>& argv, const std::vector<EnvChange>& env = {},
               Input input = Input::nullDevice);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // With Input::pipe: writes all of `bytes` in one write call; false when the child's input is closed.
  bool writeInput(const std::string& bytes);
  void closeInput();
  // The next whole line of standard output without its newline; none at the end of output or on time-out.
  std::optional<std::string> readLine(std::chrono::milliseconds timeout = std::chrono::seconds(60));
  // True when the child has not ended within `period` (its output keeps being collected meanwhile).
  bool stillRunningAfter(std::chrono::milliseconds period);
  // Collects the rest of the output and the child's end; kills it after the time-out.
  ProcessResult finish(std::chrono::milliseconds timeout = std::chrono::seconds(120));

 private:
  // Reads what is available within `timeout`; false when both streams have ended.
  bool pump(std::chrono::milliseconds timeout);
  bool reap(bool block);

  pid_t pid_ = -1;
  int inFd_ = -1;
  int outFd_ = -1;
  int errFd_ = -1;
  std::string outBuffer_;
  std::string consumedOut_;
  std::string err_;
  std::optional<int> waitStatus_;
};

ProcessResult runProcess(const std::vector<std::string>& argv, const std::vector<EnvChange>& env = {},
                         std::chrono::milliseconds timeout = std::chrono::seconds(120));

// Whether a process with this pid exists (and is not a zombie).
bool processAlive(pid_t pid);

}  // namespace testing_support
