#include "relay/core/RelaySession.h"

#include "shell/core/MainQueue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>

struct RelaySession::Pending {
  QNetworkReply* reply = nullptr;
  QTimer* timer = nullptr;
  RelayDone done;
  QByteArray body;
  bool oversized = false;
  bool timedOut = false;
  bool cancelled = false;
  bool requestSent = false;
};

namespace {

// JSON has no NaN or infinity: a body holding one cannot be sent faithfully.
bool serialisable(const QJsonValue& value) {
  if (value.isDouble()) return std::isfinite(value.toDouble());
  if (value.isArray()) {
    for (const QJsonValue element : value.toArray()) {
      if (!serialisable(element)) return false;
    }
  }
  if (value.isObject()) {
    for (const QJsonValue member : value.toObject()) {
      if (!serialisable(member)) return false;
    }
  }
  return true;
}

QString encodedQuery(const RelayQuery& query) {
  QStringList items;
  for (const auto& [name, value] : query) {
    items << QString::fromLatin1(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value));
  }
  return items.join(u'&');
}

// Failures without an HTTP answer that the network may heal by itself: not connected, connection lost before
// the request went out, connection refused, no such host, timed out.
bool transient(QNetworkReply::NetworkError error, bool requestSent) {
  switch (error) {
    // Qt reports bytes that are no HTTP answer as a closed connection, like a hang-up: once the request went
    // out, the server took it and did not answer in HTTP, which is no network failure.
    case QNetworkReply::RemoteHostClosedError:
      return !requestSent;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
      return true;
    default:
      return false;
  }
}

void complete(RelayDone done, std::optional<QJsonObject> object, int status) {
  postToMainQueue([done = std::move(done), object = std::move(object), status] { done(object, status); });
}

}  // namespace

RelaySession::RelaySession(std::chrono::milliseconds timeout)
    : timeout_(timeout), network_(new QNetworkAccessManager(this)) {
  prepareMainQueue();
}

RelaySession::~RelaySession() { cancelAll(); }

void RelaySession::request(const QString& path, const RelayCredential& credential, const RelayQuery& query,
                           const std::optional<QJsonObject>& body, RelayDone done) {
  QUrl url = credential.origin;
  if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
    done(std::nullopt, 0);
    return;
  }
  url.setPath(path);
  if (!query.isEmpty()) url.setQuery(encodedQuery(query), QUrl::StrictMode);
  if (!url.isValid()) {
    done(std::nullopt, 0);
    return;
  }
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  request.setRawHeader("Authorization", "Bearer " + credential.token.toUtf8());
  QNetworkReply* reply = nullptr;
  if (body) {
    if (!serialisable(*body)) {
      done(std::nullopt, 0);
      return;
    }
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    reply = network_->post(request, QJsonDocument(*body).toJson(QJsonDocument::Compact));
  } else {
    reply = network_->get(request);
  }

  auto pending = std::make_unique<Pending>();
  pending->reply = reply;
  pending->done = std::move(done);
  Pending* state = pending.get();
  pending_.push_back(std::move(pending));

  connect(reply, &QNetworkReply::requestSent, this, [state] { state->requestSent = true; });
  connect(reply, &QNetworkReply::readyRead, this, [state] {
    if (state->oversized) return;
    state->body += state->reply->readAll();
    if (state->body.size() > kMaxReplyBytes) {
      state->oversized = true;
      state->body.clear();
      state->reply->abort();
    }
  });
  auto* timer = new QTimer(reply);
  state->timer = timer;
  timer->setSingleShot(true);
  connect(timer, &QTimer::timeout, this, [state] {
    state->timedOut = true;
    state->reply->abort();
  });
  timer->start(timeout_);
  connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
}

void RelaySession::finish(QNetworkReply* reply) {
  const auto found = std::find_if(pending_.begin(), pending_.end(),
                                  [reply](const std::unique_ptr<Pending>& pending) { return pending->reply == reply; });
  if (found == pending_.end()) return;
  std::unique_ptr<Pending> state = std::move(*found);
  pending_.erase(found);
  state->timer->stop();
  state->timer->disconnect(this);
  if (!state->oversized && reply->isOpen()) state->body += reply->readAll();

  const QVariant httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  std::optional<QJsonObject> object;
  int status = 0;
  if (state->cancelled) {
    status = -1;
  } else if (httpStatus.isValid()) {
    status = httpStatus.toInt();
    if (status == 200 && !state->oversized && reply->error() == QNetworkReply::NoError) {
      QJsonParseError error;
      const QJsonDocument document = QJsonDocument::fromJson(state->body, &error);
      if (error.error == QJsonParseError::NoError && document.isObject()) object = document.object();
    }
  } else {
    status = state->timedOut || transient(reply->error(), state->requestSent) ? 0 : -1;
  }
  reply->disconnect(this);
  reply->deleteLater();
  complete(std::move(state->done), std::move(object), status);
}

void RelaySession::cancelAll() {
  // Aborting finishes a reply at once, which removes it from the list: work on a copy of the replies.
  std::vector<QNetworkReply*> replies;
  for (const auto& pending : pending_) {
    pending->cancelled = true;
    replies.push_back(pending->reply);
  }
  for (QNetworkReply* reply : replies) reply->abort();
}
