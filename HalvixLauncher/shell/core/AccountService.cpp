#include "shell/core/AccountService.h"

#include <QProcessEnvironment>

namespace AccountService {
namespace {

constexpr char kBuiltInOrigin[] = "https://account.halvix.ai";

bool isHttpsOrigin(const QUrl& url) {
  return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() &&
         url.userInfo().isEmpty() && (url.path().isEmpty() || url.path() == QLatin1String("/")) &&
         !url.hasQuery() && !url.hasFragment();
}

}  // namespace

QUrl origin() {
  const QUrl configured(QProcessEnvironment::systemEnvironment().value(QStringLiteral("HALVIX_ACCOUNT_SERVICE_ORIGIN")),
                        QUrl::StrictMode);
  QUrl chosen = isHttpsOrigin(configured) ? configured : QUrl(QString::fromLatin1(kBuiltInOrigin));
  chosen.setPath(QString());
  return chosen;
}

QUrl consoleUrl() {
  QUrl url = origin();
  url.setPath(QStringLiteral("/dashboard"));
  return url;
}

bool mayOpen(const QUrl& url) {
  const QUrl service = origin();
  return url.isValid() && url.scheme() == QLatin1String("https") && url.userInfo().isEmpty() &&
         url.host().compare(service.host(), Qt::CaseInsensitive) == 0 && url.port(443) == service.port(443);
}

}  // namespace AccountService
