#include "relay/core/PairingRules.h"

#include "relay/core/JsonMembers.h"
#include "shell/core/AccountService.h"

#include <cmath>

namespace PairingRules {

AccountReading readAccountReply(int exitStatus, const std::optional<QJsonObject>& reply, const QString& errorCode,
                                bool sandbox) {
  AccountReading reading;
  const QJsonObject object = reply.value_or(QJsonObject());
  if (exitStatus != 0) {
    reading.state = errorCode == QLatin1String("ENOENT") ? QString::fromLatin1(kUnpaired) : QString::fromLatin1(kUnconfirmed);
  } else {
    reading.state = relay_json::text(object, "status").value_or(QString::fromLatin1(kUnconfirmed));
  }
  if (reading.state == QLatin1String(kUnpaired) && relay_json::boolean(object, "logoutPending") == true)
    reading.state = QString::fromLatin1(kLogoutPending);
  if (reading.state == QLatin1String(kUnpaired))
    reading.canSwitchAccount = relay_json::boolean(object, "canSwitchAccount").value_or(false);
  if (reply) {
    if (const auto url = relay_json::text(object, "dashboardUrl")) reading.dashboardUrl = acceptedUrl(*url, sandbox);
  }
  if (reading.state == QLatin1String(kPaired)) reading.accountLabel = accountLabel(object.value("account").toObject());
  return reading;
}

QString accountLabel(const QJsonObject& account) {
  QStringList parts;
  for (const char* key : {"displayName", "email"}) {
    const QString part = relay_json::text(account, key).value_or(QString()).trimmed();
    if (!part.isEmpty()) parts << part;
  }
  if (!parts.isEmpty()) return parts.join(QStringLiteral(" · "));
  return QStringLiteral("账户 ") + relay_json::text(account, "id").value_or(QString());
}

QString plainButtonTitle(const QString& label) {
  QString title = label;
  return title.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString displayedCode(const QString& code) {
  const qsizetype half = code.size() / 2;
  return code.left(half) + QLatin1Char(' ') + code.mid(half);
}

double lifetime(const QJsonObject& codeReply) {
  const auto seconds = relay_json::integer(codeReply, "expiresInSeconds");
  if (!seconds) return kDefaultLifetime;
  return static_cast<double>(std::clamp<qint64>(*seconds, 1, static_cast<qint64>(kDefaultLifetime)));
}

int remainingSeconds(double expiresAt, double now) { return static_cast<int>(std::floor(expiresAt - now)); }

QString countdownText(std::optional<double> expiresAt, double now) {
  if (!expiresAt) return QStringLiteral("只能输入一次");
  const int left = remainingSeconds(*expiresAt, now);
  if (left < 1) return QStringLiteral("已过期 · 请重新获取");
  return QStringLiteral("剩余 %1:%2 · 只能输入一次")
      .arg(left / 60, 2, 10, QLatin1Char('0'))
      .arg(left % 60, 2, 10, QLatin1Char('0'));
}

int pollIntervalTicks(int failures) {
  if (failures <= 0) return 10;
  if (failures == 1) return 20;
  if (failures == 2) return 40;
  return 60;
}

std::optional<QUrl> acceptedUrl(const QString& text, bool sandbox) {
  const QUrl url(text, QUrl::StrictMode);
  if (!url.isValid() || url.isRelative() || url.host().isEmpty() || !url.userInfo().isEmpty()) return std::nullopt;
  if (url.scheme() == QLatin1String("https")) return url;
  if (sandbox && url.scheme() == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1")) return url;
  return std::nullopt;
}

QUrl builtInActivationUrl() {
  QUrl url = AccountService::origin();
  url.setPath(QStringLiteral("/activate"));
  return url;
}

QString activationAddressText() {
  const QUrl url = builtInActivationUrl();
  return url.toString(QUrl::RemoveScheme).mid(2);
}

bool usableArgument(const QString& value) { return !value.isEmpty() && !value.startsWith(QLatin1Char('-')); }

std::optional<CodeReply> readCodeReply(int exitStatus, const std::optional<QJsonObject>& reply, bool sandbox) {
  if (exitStatus != 0 || !reply || reply->isEmpty()) return std::nullopt;
  const auto code = relay_json::text(*reply, "code");
  const auto pairingId = relay_json::text(*reply, "pairingId");
  if (!code || !pairingId || !usableArgument(*pairingId)) return std::nullopt;
  CodeReply parsed;
  parsed.code = *code;
  parsed.pairingId = *pairingId;
  const auto activate = relay_json::text(*reply, "activateUrl");
  parsed.activateUrl = activate ? acceptedUrl(*activate, sandbox).value_or(builtInActivationUrl()) : builtInActivationUrl();
  parsed.lifetime = lifetime(*reply);
  return parsed;
}

std::optional<QString> replyStatus(int exitStatus, const std::optional<QJsonObject>& reply) {
  if (exitStatus != 0 || !reply || reply->isEmpty()) return std::nullopt;
  return relay_json::text(*reply, "status");
}

bool isTrue(const std::optional<QJsonObject>& reply, const char* key) {
  return reply && relay_json::boolean(*reply, key) == true;
}

CancelOutcome cancelOutcome(const std::optional<QString>& status) {
  if (status == QLatin1String("APPROVED")) return CancelOutcome::approved;
  if (status == QLatin1String("CANCELLED") || status == QLatin1String("EXPIRED") || status == QLatin1String("REJECTED"))
    return CancelOutcome::gone;
  return CancelOutcome::unknown;
}

}  // namespace PairingRules
