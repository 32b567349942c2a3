#pragma once
// The readiness popover's texts: the header's check button, each row's status and the feedback lines, derived
// from the application's permission, background, browser, developer-tool and account state. Pure: the popover
// and its rows only show what comes out of here.
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

#include "shell/core/FlightReadinessSettingsState.h"
#include "shell/core/ShellTexts.h"

// A label of the settings page the popover mirrors: its text, and whether it is hidden.
struct FlightMirroredLabel {
  std::optional<QString> text;  // absent: the label does not exist
  bool hidden = false;
};

struct FlightReadinessInputs {
  ReadinessChecks checks{};
  ReadinessInputs permissions;
  FlightReadinessSettingsState settings;
  std::optional<QString> backgroundState;
  bool backgroundOperationPending = false;
  bool checkingBackground = false;
  std::optional<bool> toolPrivacyActive;
  std::optional<QMap<QString, bool>> toolPrivacyActiveCategories;
  // The badge texts of the settings page's Xcode, iOS and Android rows (absent: no such row).
  std::optional<QString> xcodeBadge, iosBadge, androidBadge;
  QMap<QString, bool> mobileViewerEnabled;
  std::optional<QString> pairingAccountState;
  QString updateSummary;
  bool updating = false;
  FlightMirroredLabel privacyFeedback, browserFeedback, mobileFeedback, operationFeedback;
};

struct FlightRowStatus {
  QString text = QStringLiteral("待确认");
  bool positive = false;
  // The status is still being checked: the text pulses while motion is allowed.
  bool checking = false;
  friend bool operator==(const FlightRowStatus&, const FlightRowStatus&) = default;
};

// A row's status from a three-state check: absent reads "检查中…" while a check runs, else "待确认".
FlightRowStatus flightRowStatus(std::optional<bool> status, bool pending, const QString& granted);

struct FlightFeedbackLine {
  QString text;
  bool visible = false;
};

struct FlightReadiness {
  static inline const QStringList kPermissionRows{"accessibility", "screenCapture", "documents", "desktop", "commands"};

  QString checkTitle;
  // By row key: the five permission rows, then "privacy", "chrome", "edge", "xcode", "ios", "android",
  // "xcodeView", "iosView", "androidView", "pairing", "restart", "update".
  QMap<QString, FlightRowStatus> rows;
  QString restartTitle;
  bool updateEnabled = true;
  FlightFeedbackLine privacyFeedback, browserFeedback, mobileFeedback, operationFeedback;
};

FlightReadiness flightReadiness(const FlightReadinessInputs& inputs);
// "启动本机后台" while the background is stopped, else "检查 N 项" for N failing checks, else "检查".
QString flightCheckTitle(const std::optional<QString>& backgroundState, const ReadinessChecks& checks);
