#pragma once
// The device credential the backend leaves in its private files after pairing: where the relay is, the bearer
// token and this Mac's machine id. Read afresh on every call, never cached, so a change to the files takes
// effect at the next relay step. Every reader answers "none" without a reason.
//
// The token, and the connection identity built from it, stay in memory: they are compared, never logged,
// shown or put into an error text.
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

struct RelayCredential {
  // "https" or "http" (loopback only), host, optional port; no path, query, fragment or user.
  QUrl origin;
  QString token;
  QString machineId;

  // origin + "|" + machineId + "|" + token: two credentials are one connection exactly when these are equal.
  QString connectionIdentity() const;
};

// The content of a private file as a JSON object, or none when the file is reached through a symbolic link,
// is no regular file, belongs to someone other than the real user, grants anything to group or others, is
// larger than 1 MiB or does not hold one JSON object. The file is opened once and checked on that descriptor.
std::optional<QJsonObject> readPrivateJSON(const QString& path);

// Reads HALVIX_WORK_DIRECTORY (or the home directory), ".halvix/update-target.json" and the agent
// configuration it names (or ".halvix/agent/config.json"). `bundleIdentifier` is the application's: the
// sandbox client accepts only an http origin on 127.0.0.1.
std::optional<RelayCredential> readRelayCredential(const std::optional<QString>& bundleIdentifier);

// The credential only when its origin is the sandbox client's development server (http on 127.0.0.1).
std::optional<RelayCredential> sandboxOnly(std::optional<RelayCredential> credential);
