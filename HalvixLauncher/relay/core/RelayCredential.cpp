#include "relay/core/RelayCredential.h"

#include "relay/core/JsonMembers.h"
#include "shell/core/LauncherBuild.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace json = relay_json;

namespace {

constexpr qint64 kMaxPrivateFileBytes = 1024 * 1024;

// The path with every symbolic link resolved, or empty when it cannot be resolved.
QByteArray resolvedPath(const QByteArray& path) {
  char resolved[PATH_MAX];
  if (realpath(path.constData(), resolved) == nullptr) return {};
  return QByteArray(resolved);
}

QString rootDirectory() {
  if (qEnvironmentVariableIsSet("HALVIX_WORK_DIRECTORY")) return qEnvironmentVariable("HALVIX_WORK_DIRECTORY");
  return QDir::homePath();
}

bool hasDotSegment(const QString& path) {
  for (const QStringView segment : QStringView(path).split(u'/')) {
    if (segment == u"." || segment == u"..") return true;
  }
  return false;
}

struct UpdateTarget {
  QString configPath;
  QString machineId;
};

std::optional<UpdateTarget> readUpdateTarget(const QString& path, const QString& root, const QString& dataDirectory) {
  const auto target = readPrivateJSON(path);
  if (!target || json::integer(*target, "version") != 1 || json::text(*target, "workDirectory") != root) {
    return std::nullopt;
  }
  const auto config = json::text(*target, "config");
  const auto machineId = json::text(*target, "machineId");
  // The path is refused rather than resolved when it climbs: its prefix is only meaningful once it is plain.
  if (!config || !machineId || !config->startsWith(u'/') || hasDotSegment(*config)) return std::nullopt;
  const QString configPath = QDir::cleanPath(*config);
  if (!configPath.startsWith(dataDirectory + u'/') || !configPath.endsWith(u"/agent/config.json")) return std::nullopt;
  return UpdateTarget{configPath, *machineId};
}

// The authority as written ("user@host:port"), from the "//" after the scheme to the next "/", "?" or "#".
QStringView rawAuthority(QStringView url, qsizetype afterScheme) {
  if (!url.mid(afterScheme).startsWith(u"//")) return {};
  const QStringView rest = url.mid(afterScheme + 2);
  qsizetype end = 0;
  while (end < rest.size() && rest[end] != u'/' && rest[end] != u'?' && rest[end] != u'#') ++end;
  return rest.left(end);
}

// The agent address as an HTTP origin: ws and http only on a loopback host (then http), wss and https on
// any host (then https); no user or password; the port stays, path, query and fragment go.
std::optional<QUrl> originOf(const QString& agentUrl) {
  const QString scheme = agentUrl.section(u':', 0, 0);
  const bool secure = scheme == u"wss" || scheme == u"https";
  if (!secure && scheme != u"ws" && scheme != u"http") return std::nullopt;
  const QUrl url(agentUrl, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) return std::nullopt;
  // An empty user ("ws://@host") still names one.
  if (rawAuthority(agentUrl, scheme.size() + 1).contains(u'@')) return std::nullopt;
  const QString host = url.host();
  if (!secure && host != u"localhost" && host != u"127.0.0.1" && host != u"::1") return std::nullopt;
  QUrl origin;
  origin.setScheme(secure ? QStringLiteral("https") : QStringLiteral("http"));
  origin.setHost(host);
  origin.setPort(url.port());
  if (!origin.isValid()) return std::nullopt;
  return origin;
}

}  // namespace

QString RelayCredential::connectionIdentity() const {
  return origin.toString(QUrl::FullyEncoded) + u'|' + machineId + u'|' + token;
}

std::optional<QJsonObject> readPrivateJSON(const QString& path) {
  const QByteArray encoded = QFile::encodeName(path);
  if (encoded.isEmpty() || resolvedPath(encoded) != encoded) return std::nullopt;
  // Non-blocking, so that a FIFO planted in place of the file cannot hold the open; it fails the type check.
  const int fd = open(encoded.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat status {};
  QByteArray content;
  const bool privateFile = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == getuid() &&
                           (status.st_mode & 077) == 0;
  bool complete = false;
  if (privateFile) {
    char buffer[65536];
    for (;;) {
      const ssize_t count = read(fd, buffer, sizeof buffer);
      if (count < 0 && errno == EINTR) continue;
      if (count < 0) break;
      if (count == 0) {
        complete = true;
        break;
      }
      content.append(buffer, count);
      if (content.size() > kMaxPrivateFileBytes) break;
    }
  }
  close(fd);
  if (!complete) return std::nullopt;
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(content, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  return document.object();
}

std::optional<RelayCredential> readRelayCredential(const std::optional<QString>& bundleIdentifier) {
  const QString root = rootDirectory();
  if (!root.startsWith(u'/')) return std::nullopt;
  const QString dataDirectory = QDir::cleanPath(root + QStringLiteral("/.halvix"));
  const QString updateTargetPath = dataDirectory + QStringLiteral("/update-target.json");
  QString configPath = dataDirectory + QStringLiteral("/agent/config.json");
  std::optional<QString> expectedMachineId;

  struct stat status {};
  if (stat(QFile::encodeName(updateTargetPath).constData(), &status) == 0) {
    const auto target = readUpdateTarget(updateTargetPath, root, dataDirectory);
    if (!target) return std::nullopt;
    configPath = target->configPath;
    expectedMachineId = target->machineId;
  }

  const auto config = readPrivateJSON(configPath);
  if (!config) return std::nullopt;
  const auto machineId = json::nonEmptyText(*config, "machineId");
  const auto token = json::nonEmptyText(*config, "token");
  const auto activeProfile = json::text(*config, "activeProfile");
  if (!machineId || !token || !activeProfile) return std::nullopt;
  if (expectedMachineId && *machineId != *expectedMachineId) return std::nullopt;
  const QJsonValue profiles = config->value(QLatin1StringView("connectionProfiles"));
  if (!profiles.isObject()) return std::nullopt;
  const QJsonObject profileMap = profiles.toObject();
  for (const QJsonValue profile : profileMap) {
    if (!profile.isObject()) return std::nullopt;
  }
  if (!profileMap.contains(*activeProfile)) return std::nullopt;
  const QJsonObject profile = profileMap.value(*activeProfile).toObject();
  const auto agentUrl = json::text(profile, "agentUrl");
  if (json::text(profile, "transport") != u"websocket" || !agentUrl) return std::nullopt;

  const auto origin = originOf(*agentUrl);
  if (!origin) return std::nullopt;
  if (bundleIdentifier == QLatin1StringView(LauncherBuild::kSandboxIdentifier) &&
      (origin->scheme() != u"http" || origin->host() != u"127.0.0.1")) {
    return std::nullopt;
  }
  return RelayCredential{*origin, *token, *machineId};
}

std::optional<RelayCredential> sandboxOnly(std::optional<RelayCredential> credential) {
  if (!credential || credential->origin.scheme() != u"http" || credential->origin.host() != u"127.0.0.1") {
    return std::nullopt;
  }
  return credential;
}
