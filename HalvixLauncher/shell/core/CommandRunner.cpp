#include "shell/core/CommandRunner.h"

#include "shell/core/AppBundle.h"
#include "shell/core/BackendSpawn.h"
#include "shell/core/CliErrorLine.h"
#include "shell/core/MainQueue.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <thread>

namespace {

constexpr std::size_t kChunkBytes = 8192;

// Owns one descriptor.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    reset(std::exchange(other.fd_, -1));
    return *this;
  }
  ~Descriptor() { reset(); }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Closes now and reports whether the close succeeded.
  bool close() { return fd_ < 0 || ::close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_ = -1;
};

// The temporary directory: TMPDIR when set, else /tmp. A TMPDIR that is relative or names no directory gives
// none, so the file is never made somewhere else (the working directory, the filesystem root).
std::optional<QByteArray> temporaryDirectory() {
  const char* configured = std::getenv("TMPDIR");
  QByteArray directory = configured && *configured ? QByteArray(configured) : QByteArrayLiteral("/tmp");
  struct stat status {};
  if (!directory.startsWith('/') || ::stat(directory.constData(), &status) != 0 || !S_ISDIR(status.st_mode))
    return std::nullopt;
  if (!directory.endsWith('/')) directory.append('/');
  return directory;
}

// A file in the temporary directory whose name is removed at once, so it lives only as long as the descriptor.
Descriptor createPreservedOutputFile() {
  const std::optional<QByteArray> directory = temporaryDirectory();
  if (!directory) return Descriptor();
  QByteArray pathTemplate = *directory + "halvix-cli.XXXXXX";
  Descriptor file(mkostemp(pathTemplate.data(), O_CLOEXEC));
  if (file && unlink(pathTemplate.constData()) != 0) file.reset();
  return file;
}

struct Collected {
  QByteArray output;
  bool readFailed = false;
};

// Appends what still fits under the cap; the first `cap` bytes of the stream are kept.
void appendUnderCap(QByteArray& output, const char* data, std::size_t size, std::size_t cap) {
  const std::size_t room = cap - static_cast<std::size_t>(output.size());
  output.append(data, static_cast<qsizetype>(std::min(room, size)));
}

// Reads `fd` keeping its first `cap` bytes. A pipe is read to its end so the backend never blocks on it; a
// file is read only up to the cap, as a child left holding it may keep writing.
Collected readUnderCap(int fd, std::size_t cap, bool stopAtCap) {
  Collected collected;
  char chunk[kChunkBytes];
  while (!stopAtCap || static_cast<std::size_t>(collected.output.size()) < cap) {
    const ssize_t count = ::read(fd, chunk, sizeof chunk);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      collected.readFailed = true;
      return collected;
    }
    if (count == 0) break;
    appendUnderCap(collected.output, chunk, static_cast<std::size_t>(count), cap);
  }
  return collected;
}

Collected drainPipe(int fd, std::size_t cap) { return readUnderCap(fd, cap, false); }

// Reads up to `cap` bytes from the start of the preserved-output file, then closes it.
Collected readPreservedFile(Descriptor file, std::size_t cap) {
  if (lseek(file.get(), 0, SEEK_SET) != 0) return Collected{{}, true};
  Collected collected = readUnderCap(file.get(), cap, true);
  if (!collected.readFailed && !file.close()) collected.readFailed = true;
  return collected;
}

std::optional<std::int32_t> waitUntilEnded(BackendProcess& process) {
  const std::optional<std::int32_t> status = waitForTerminationStatus(process.pid());
  process.markEnded();
  return status;
}

}  // namespace

QString bundledBackendPath(const AppBundle& bundle) {
  return bundle.filePath(QStringLiteral("Contents/MacOS/halvix-cli"));
}

CommandOutcome commandOutcome(std::int32_t status, const QByteArray& output) {
  CommandOutcome outcome;
  outcome.status = status;
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(output, &error);
  if (error.error == QJsonParseError::NoError && document.isObject()) outcome.reply = document.object();
  outcome.code = cliErrorCodeOrUpdateFailed(output);
  return outcome;
}

std::size_t CommandRunner::outputCap(const QStringList& arguments) {
  const bool libraryListing = !arguments.isEmpty() && arguments.first() == u"machine-library" &&
                              arguments.contains(QStringLiteral("list"));
  return libraryListing ? kLibraryListingCap : kOutputCap;
}

namespace {

// Touched on the main thread only: run() starts there and completions are delivered there.
int runningCommands = 0;

}  // namespace

void CommandRunner::run(const QStringList& arguments, bool preserveOutputOnExit, OnStart onStart,
                        Completion completion) {
  prepareMainQueue();
  const std::size_t cap = outputCap(arguments);
  const std::string backend = QFile::encodeName(bundledBackendPath(AppBundle::main())).toStdString();
  const auto failAtOnce = [&completion] {
    completion(nullptr, CommandOutcome{126, std::nullopt, QStringLiteral("UPDATE_FAILED")});
  };

  Descriptor destination;
  Descriptor pipeReadEnd;
  if (preserveOutputOnExit) {
    destination = createPreservedOutputFile();
  } else {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) == 0) {
      pipeReadEnd.reset(ends[0]);
      destination.reset(ends[1]);
    }
  }
  if (!destination) return failAtOnce();

  const std::optional<pid_t> pid = spawnWithMergedOutput(backend, arguments, destination.get());
  if (!pid) return failAtOnce();
  auto process = std::make_shared<BackendProcess>(*pid);
  ++runningCommands;
  if (onStart) onStart(process);

  // The launcher's copy of the pipe's writing end must go, or the pipe never reaches its end.
  Descriptor source = preserveOutputOnExit ? std::move(destination) : std::move(pipeReadEnd);
  destination.reset();
  std::thread([process, source = std::move(source), preserveOutputOnExit, cap,
               completion = std::move(completion)]() mutable {
    Collected collected;
    std::optional<std::int32_t> exitStatus;
    if (preserveOutputOnExit) {
      exitStatus = waitUntilEnded(*process);
      collected = readPreservedFile(std::move(source), cap);
    } else {
      collected = drainPipe(source.get(), cap);
      source.reset();
      exitStatus = waitUntilEnded(*process);
    }
    const std::int32_t status = collected.readFailed || !exitStatus ? 126 : *exitStatus;
    const CommandOutcome outcome = commandOutcome(status, collected.output);
    postToMainQueue([process, outcome, completion = std::move(completion)] {
      --runningCommands;
      completion(process, outcome);
    });
  }).detach();
}

int CommandRunner::running() { return runningCommands; }
