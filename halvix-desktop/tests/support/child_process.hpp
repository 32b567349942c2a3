#pragma once
// A program run as a caller would run it: lines to its standard input, lines from its standard output read
// with a time limit, standard error to a file. The destructor kills what still runs.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvix::test {

class ChildProcess {
public:
  // `environment` entries ("NAME=value") are added to this process's environment, replacing same names; a
  // bare "NAME" removes that variable.
  ChildProcess(std::vector<std::string> argv, std::vector<std::string> environment = {},
               std::string stderr_path = "/dev/null");
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // False once the child no longer reads its input (this test process ignores SIGPIPE from its first child on).
  bool write(std::string_view bytes);
  bool write_line(std::string_view line) { return write(std::string(line) + "\n"); }
  void close_stdin();

  // The next output line without its newline; none at the end of output or when the limit passed.
  std::optional<std::string> read_line(std::chrono::milliseconds limit = std::chrono::seconds(30));

  // The exit status (128 + signal number after a signal); none when it still runs after the limit.
  std::optional<int> wait(std::chrono::milliseconds limit = std::chrono::seconds(30));

  pid_t pid() const { return pid_; }
  // User and system CPU seconds of the process and its threads, once wait has seen it end.
  std::optional<double> cpu_seconds() const { return cpu_seconds_; }

private:
  pid_t pid_ = -1;
  int stdin_fd_ = -1;
  int stdout_fd_ = -1;
  std::string pending_;
  std::optional<int> status_;
  std::optional<double> cpu_seconds_;
};

}  // namespace halvix::test
