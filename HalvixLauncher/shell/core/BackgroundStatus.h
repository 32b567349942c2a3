#pragma once
// The backend service as the launcher sees it: the reader of the "app-control --action status" reply, what an
// answer makes of the background state, the capabilities the settings pages show, and how the badge, the
// flight home's status text and the sidebar dot present it.
#include "kit/core/DynamicColor.h"

#include <QJsonObject>
#include <QMap>
#include <QString>

#include <cstdint>
#include <optional>

// The status reply. Every key is optional, and a key of the wrong type counts as absent: only JSON true and
// false are Booleans, only whole numbers are integers.
struct BackgroundStatusReply {
  std::optional<bool> running, canStart, admissionPaused;
  std::optional<QString> operationPhase;
  // "quitOperation": present only when it is an object.
  bool hasQuitOperation = false;
  std::optional<QString> quitPhase, quitErrorCode;
  std::optional<QJsonObject> permissions;
  std::optional<bool> commandsEnabled, desktopEnabled, desktopConsentPending;
  std::optional<QString> desktopConsentStatus;
  std::optional<bool> toolPrivacySupported, toolPrivacyActive, toolPrivacyLiveReloadSupported;
  std::optional<QMap<QString, bool>> toolPrivacyActiveCategories;
  std::optional<bool> busy;
  std::optional<std::int64_t> pendingRequests, pendingAppSessions;

  static BackgroundStatusReply read(const QJsonObject& reply);
};

// Strict readers shared by the lifecycle replies.
std::optional<bool> jsonBool(const QJsonObject& object, const QString& key);
std::optional<QString> jsonString(const QJsonObject& object, const QString& key);
std::optional<std::int64_t> jsonInteger(const QJsonObject& object, const QString& key);

// What the settings pages show of the service; none means undetermined.
struct BackgroundCapabilities {
  std::optional<QJsonObject> permissions;
  std::optional<bool> desktopCapability, commandsCapability, toolPrivacySupported, toolPrivacyActive;
  bool toolPrivacyLiveReloadSupported = false;
  std::optional<QMap<QString, bool>> toolPrivacyActiveCategories;
  bool desktopConsentPending = false;
  std::optional<QString> desktopConsentStatus;

  // The watchdog fired: nothing is known any more.
  void forget();
  // Takes an answer; `failed` is a non-zero status or no reply. The four redaction values change only when
  // no redaction change happened while the check ran.
  void take(bool failed, const BackgroundStatusReply& reply, bool redactionUnchanged);
};

namespace BackgroundState {
inline const QString running = QStringLiteral("running");
inline const QString stopped = QStringLiteral("stopped");
inline const QString unconfirmed = QStringLiteral("unconfirmed");
}  // namespace BackgroundState

// What one answer says about the service.
struct BackgroundReading {
  QString state;
  bool operationPending = false;
  // The status line's new text; none keeps what it shows.
  std::optional<QString> statusLine;
};
BackgroundReading readBackground(bool failed, const BackgroundStatusReply& reply);

// The restart button reads "启动" while the service is stopped (it restarts either way).
QString restartLabel(const std::optional<QString>& state);

struct BackgroundLook {
  QString badgeText;
  DynColor badgeDot;
  // "后台服务 · " and the badge text without "后台".
  QString flightStatus;
  DynColor sidebarDot;
};
BackgroundLook backgroundLook(bool checking, bool timedOut, bool operationPending, const std::optional<QString>& state);

// The sidebar collapse button's tool tip.
QString collapseToolTip(const std::optional<QString>& flightStatus);
