#pragma once
// One network session of the relay client: every request to the relay (and, in the sandbox client, to the
// development server) goes through one. It never follows a redirect (the token would travel with it), uses
// no cache, never ignores a TLS error, bounds reply bodies and times each request out on its own timer.
// Outcomes are one integer: the HTTP status when the server answered (any code, 3xx included), 0 for a
// transient network failure or a request that cannot be built, -1 for any other failure. The JSON object
// comes only with status 200 and a body that is one JSON object.
#include "relay/core/RelayCredential.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// Query items in the order they are sent; names and values are percent-encoded whole ("+" included).
using RelayQuery = QList<QPair<QString, QString>>;
using RelayDone = std::function<void(const std::optional<QJsonObject>& object, int status)>;

// A QObject as the parent of its network manager and the receiver of its replies' signals; it has none itself.
class RelaySession : public QObject {
 public:
  static constexpr std::chrono::milliseconds kDefaultTimeout{30000};
  // Larger reply bodies are abandoned: the outcome is their status without an object.
  static constexpr qint64 kMaxReplyBytes = 4 * 1024 * 1024;

  explicit RelaySession(std::chrono::milliseconds timeout = kDefaultTimeout);
  // Cancels what still runs (see cancelAll).
  ~RelaySession() override;

  // Sends `path` on the credential's origin with "Authorization: Bearer <token>"; a body makes it a POST of
  // JSON. `done` runs once, later, on the main thread. When the request cannot be built (an origin that forms
  // no URL, a body with a number JSON cannot hold) `done` runs at once with status 0 and nothing is sent.
  void request(const QString& path, const RelayCredential& credential, const RelayQuery& query,
               const std::optional<QJsonObject>& body, RelayDone done);

  // Aborts every running request; each still completes, with status -1.
  void cancelAll();

 private:
  struct Pending;
  void finish(QNetworkReply* reply);

  std::chrono::milliseconds timeout_;
  QNetworkAccessManager* network_;
  std::vector<std::unique_ptr<Pending>> pending_;
};
