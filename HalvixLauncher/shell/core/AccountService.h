#pragma once
// The account service's web pages the launcher opens: its console, and the account pages the backend names.
// Only https addresses on the service's own host are ever opened.
#include <QUrl>

namespace AccountService {

// The service's origin: HALVIX_ACCOUNT_SERVICE_ORIGIN when it is an https origin, else the built-in one.
QUrl origin();
// The console page: the origin with the path "/dashboard".
QUrl consoleUrl();
// An https address on the service's host (default port or the origin's own).
bool mayOpen(const QUrl& url);

}  // namespace AccountService
