#pragma once
// The pairing flow's rules without widgets: the account state a "pairing-account" reply gives, the account
// label, the code as shown, the countdown text, the poll interval, the code's lifetime, what a cancellation
// concludes, and which addresses and backend values are ever used.
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace PairingRules {

// The account states other areas compare against.
inline constexpr char kChecking[] = "checking";
inline constexpr char kUnpaired[] = "UNPAIRED";
inline constexpr char kPaired[] = "PAIRED";
inline constexpr char kLogoutPending[] = "LOGOUT_PENDING";
inline constexpr char kAccountInactive[] = "ACCOUNT_INACTIVE";
inline constexpr char kUnconfirmed[] = "unconfirmed";

// The code's lifetime in seconds, and the status polls' base interval in 1 s ticks.
inline constexpr double kDefaultLifetime = 600;
// Polling ends this long past the code's expiry when no final status came.
inline constexpr double kGiveUpAfterExpiry = 60;

// What one "pairing-account" reply says.
struct AccountReading {
  QString state;
  bool canSwitchAccount = false;
  std::optional<QUrl> dashboardUrl;
  // Only in state "PAIRED".
  QString accountLabel;
};
AccountReading readAccountReply(int exitStatus, const std::optional<QJsonObject>& reply, const QString& errorCode,
                                bool sandbox);

// "displayName · email" of the trimmed non-empty parts, else "账户 " and the id as it came.
QString accountLabel(const QJsonObject& account);

// An account label as a button title or menu item: "&" is no mnemonic.
QString plainButtonTitle(const QString& label);

// The first half of the code, a space, then the rest ("ABCDEF" → "ABC DEF").
QString displayedCode(const QString& code);

// `expiresInSeconds` clamped to 1...600; 600 when missing or not an integer.
double lifetime(const QJsonObject& codeReply);

// Whole seconds left (may be negative).
int remainingSeconds(double expiresAt, double now);
QString countdownText(std::optional<double> expiresAt, double now);

// Ticks between status polls after `failures` failed polls in a row: 10, 20, 40, then 60.
int pollIntervalTicks(int failures);

// An address from a reply the launcher may open: absolute https with a host, no user part (in the sandbox
// build also http on 127.0.0.1). Anything else is none.
std::optional<QUrl> acceptedUrl(const QString& text, bool sandbox);
// The service's own activation page.
QUrl builtInActivationUrl();
// The activation page written without its scheme, for the text shown when no browser opens.
QString activationAddressText();

// A value from a reply that goes back to halvix-cli as one argument: not empty and not an option.
bool usableArgument(const QString& value);

// A successful "pairing-code" reply.
struct CodeReply {
  QString code;
  QString pairingId;
  QUrl activateUrl;
  double lifetime = kDefaultLifetime;
};
std::optional<CodeReply> readCodeReply(int exitStatus, const std::optional<QJsonObject>& reply, bool sandbox);

// The `status` text of a reply with exit status 0 and a non-empty object.
std::optional<QString> replyStatus(int exitStatus, const std::optional<QJsonObject>& reply);

// A Boolean member that is present, Boolean and true.
bool isTrue(const std::optional<QJsonObject>& reply, const char* key);

// What a cancellation's final status means for the code.
enum class CancelOutcome { approved, gone, unknown };
CancelOutcome cancelOutcome(const std::optional<QString>& status);

}  // namespace PairingRules
