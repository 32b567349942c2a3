#pragma once
// The one way the launcher runs its backend: Contents/MacOS/halvix-cli of its own bundle, with an argument
// array, its merged output collected up to a cap and read as one JSON object and an error code.
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class AppBundle;

// Where a bundle keeps its halvix-cli: Contents/MacOS/halvix-cli.
QString bundledBackendPath(const AppBundle& bundle);

// The JSON object a halvix-cli command prints.
using CliReply = QJsonObject;

// One started halvix-cli process.
class BackendProcess {
 public:
  explicit BackendProcess(pid_t pid) : pid_(pid) {}
  pid_t pid() const { return pid_; }
  // False once the process has ended and been collected (its pid may then belong to another process).
  bool isRunning() const { return running_.load(); }
  void markEnded() { running_.store(false); }

 private:
  const pid_t pid_;
  std::atomic<bool> running_{true};
};
using BackendProcessPtr = std::shared_ptr<BackendProcess>;

struct CommandOutcome {
  // Exit status; the signal number when a signal ended it; 126 when it could not start or its output
  // could not be read.
  std::int32_t status = 126;
  std::optional<CliReply> reply;
  // The backend's error code, or UPDATE_FAILED when it printed none.
  QString code;
};

// The outcome of a run that printed `output` and ended with `status`.
CommandOutcome commandOutcome(std::int32_t status, const QByteArray& output);

class CommandRunner {
 public:
  using OnStart = std::function<void(const BackendProcessPtr&)>;
  using Completion = std::function<void(const BackendProcessPtr& process, const CommandOutcome& outcome)>;

  static constexpr std::size_t kOutputCap = 131072;
  static constexpr std::size_t kLibraryListingCap = 2097152;

  // Starts halvix-cli on the main thread. `onStart` runs before `run` returns, only when the process started.
  // `completion` runs exactly once: at once on the calling thread (without a process) when nothing could be
  // started, else on the main queue after the process ended. With `preserveOutputOnExit` the output goes to an
  // already unlinked temporary file and is read once the process has ended, so children that inherit it
  // cannot hold the run open.
  static void run(const QStringList& arguments, bool preserveOutputOnExit, OnStart onStart, Completion completion);

  // How many started commands have not yet delivered their completion (the main thread's view; what waits on the
  // backend, for tests that wait for a page to settle).
  static int running();

  // The machine library's full listing may be longer than any other reply.
  static std::size_t outputCap(const QStringList& arguments);

  CommandRunner() = delete;
};
