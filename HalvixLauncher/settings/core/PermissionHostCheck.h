#pragma once
// The desktop host's own permissions: the launcher starts Contents/MacOS/halvix-desktop for exactly one
// "permission_status" request, reads at most 65536 bytes of its answer (in 8192-byte reads, draining the rest so
// the host never blocks) and takes "granted" per key only when it is a JSON Boolean. Any fault leaves the
// permissions unknown, never denied.
#include "shell/core/ReplyFields.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace permission_keys {
inline const QString accessibility = QStringLiteral("accessibility");
inline const QString screenCapture = QStringLiteral("screenCapture");
inline const QString documents = QStringLiteral("documents");
}  // namespace permission_keys

// A permission map: a missing key means unknown.
using PermissionMap = QMap<QString, bool>;

constexpr std::size_t kHostAnswerCap = 65536;
constexpr std::size_t kHostReadChunk = 8192;

// The one request line (without its line feed): {"id":…,"method":"permission_status","params":{}}.
QByteArray permissionStatusRequest(const QString& id);

// What the host printed: the bytes kept, and whether more than the cap arrived (then nothing more was kept).
struct CappedOutput {
  QByteArray bytes;
  bool oversized = false;
  bool readFailed = false;
};
// Reads `fd` to its end in chunks of at most kHostReadChunk; a chunk that would pass `cap` and every later
// one is discarded but still read.
CappedOutput readCapped(int fd, std::size_t cap = kHostAnswerCap);

// The "permissions" object of a finished run, or none: a non-zero or missing exit status, an oversized
// answer, not one JSON object, another "id", an "error", no "result" object, or no "permissions" object.
std::optional<QJsonObject> permissionsFromAnswer(const QString& requestId, std::optional<std::int32_t> status,
                                                 const CappedOutput& output);

// "accessibility" and "screenCapture" taken only where "granted" is a JSON Boolean.
PermissionMap grantsFrom(const std::optional<QJsonObject>& permissions);

// One full run of the host at `hostPath` (absolute): request in, answer out, exit collected. Standard error goes
// to the null device and no other descriptor is inherited. `onStarted` gets the pid once the host runs and
// `onEnded` once it has been collected (the launcher ends a host still running when it quits).
std::optional<QJsonObject> runPermissionHost(const std::string& hostPath,
                                             const std::function<void(pid_t)>& onStarted = {},
                                             const std::function<void(pid_t)>& onEnded = {});

// Documents access from opendir's outcome: opened true, EPERM or EACCES false, anything else unknown.
TriState documentsAccessFromErrno(int error);
// Opens "<home>/Documents" and reads the outcome as above.
TriState probeDocuments(const QString& homeDirectory);
