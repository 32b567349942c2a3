#include "settings/core/PermissionHostCheck.h"

#include "shell/core/BackendSpawn.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QUuid>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

QByteArray permissionStatusRequest(const QString& id) {
  const QJsonObject request{{"id", id}, {"method", "permission_status"}, {"params", QJsonObject{}}};
  return QJsonDocument(request).toJson(QJsonDocument::Compact);
}

CappedOutput readCapped(int fd, std::size_t cap) {
  CappedOutput output;
  char chunk[kHostReadChunk];
  for (;;) {
    const ssize_t count = read(fd, chunk, sizeof chunk);
    if (count < 0) {
      if (errno == EINTR) continue;
      output.readFailed = true;
      return output;
    }
    if (count == 0) return output;
    if (output.oversized) continue;
    if (static_cast<std::size_t>(output.bytes.size()) + static_cast<std::size_t>(count) > cap) {
      output.oversized = true;
      continue;
    }
    output.bytes.append(chunk, count);
  }
}

std::optional<QJsonObject> permissionsFromAnswer(const QString& requestId, std::optional<std::int32_t> status,
                                                 const CappedOutput& output) {
  if (output.readFailed || status != 0 || output.oversized) return std::nullopt;
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(output.bytes, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  const QJsonObject envelope = document.object();
  if (reply::text(envelope, "id") != requestId || envelope.contains("error")) return std::nullopt;
  const auto result = reply::object(envelope, "result");
  if (!result) return std::nullopt;
  return reply::object(*result, "permissions");
}

PermissionMap grantsFrom(const std::optional<QJsonObject>& permissions) {
  PermissionMap grants;
  if (!permissions) return grants;
  for (const QString& key : {permission_keys::accessibility, permission_keys::screenCapture}) {
    if (const auto entry = reply::object(*permissions, key)) {
      if (const TriState granted = reply::triState(*entry, "granted")) grants.insert(key, *granted);
    }
  }
  return grants;
}

namespace {

struct Descriptor {
  int fd = -1;
  ~Descriptor() { reset(); }
  void reset() {
    if (fd >= 0) close(fd);
    fd = -1;
  }
};

std::optional<pid_t> spawnHost(const std::string& hostPath, int inputFd, int outputFd) {
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_init(&actions);
  sigset_t all;
  sigset_t none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  posix_spawn_file_actions_adddup2(&actions, inputFd, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  char* argv[] = {const_cast<char*>(hostPath.c_str()), nullptr};
  pid_t pid = -1;
  const int error = posix_spawn(&pid, hostPath.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) return std::nullopt;
  return pid;
}

}  // namespace

std::optional<QJsonObject> runPermissionHost(const std::string& hostPath, const std::function<void(pid_t)>& onStarted,
                                             const std::function<void(pid_t)>& onEnded) {
  // Pipe ends sit above 2 so the dup2 in the child clears their close-on-exec flag.
  int input[2];
  int output[2];
  if (pipe2(input, O_CLOEXEC) != 0) return std::nullopt;
  Descriptor inputRead{input[0]}, inputWrite{input[1]};
  if (pipe2(output, O_CLOEXEC) != 0) return std::nullopt;
  Descriptor outputRead{output[0]}, outputWrite{output[1]};

  const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
  const QByteArray line = permissionStatusRequest(id) + '\n';

  const auto pid = spawnHost(hostPath, inputRead.fd, outputWrite.fd);
  if (!pid) return std::nullopt;
  if (onStarted) onStarted(*pid);
  inputRead.reset();
  outputWrite.reset();

  // One write of the whole line, then end of input. The launcher ignores SIGPIPE, so a host that closed its
  // input early yields EPIPE here.
  bool writeFailed = false;
  qsizetype written = 0;
  while (written < line.size()) {
    const ssize_t count = write(inputWrite.fd, line.constData() + written, line.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      writeFailed = true;
      break;
    }
    written += count;
  }
  inputWrite.reset();

  const CappedOutput answer = writeFailed ? CappedOutput{} : readCapped(outputRead.fd);
  outputRead.reset();
  // The host is marked ended while it is still a zombie, so its pid cannot have been reused by then.
  siginfo_t info{};
  while (waitid(P_PID, static_cast<id_t>(*pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  if (onEnded) onEnded(*pid);
  const auto status = waitForTerminationStatus(*pid);
  if (writeFailed) return std::nullopt;
  return permissionsFromAnswer(id, status, answer);
}

TriState documentsAccessFromErrno(int error) {
  if (error == 0) return true;
  if (error == EPERM || error == EACCES) return false;
  return std::nullopt;
}

TriState probeDocuments(const QString& homeDirectory) {
  const QByteArray path = (homeDirectory + QStringLiteral("/Documents")).toLocal8Bit();
  DIR* directory = opendir(path.constData());
  if (directory) {
    closedir(directory);
    return documentsAccessFromErrno(0);
  }
  return documentsAccessFromErrno(errno);
}
