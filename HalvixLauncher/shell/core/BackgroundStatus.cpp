#include "shell/core/BackgroundStatus.h"

#include "kit/core/FlightTheme.h"
#include "kit/core/Palette.h"
#include "kit/core/SystemColors.h"
#include "shell/core/ShellTexts.h"

#include <QJsonValue>

#include <cmath>

std::optional<bool> jsonBool(const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  if (!value.isBool()) return std::nullopt;
  return value.toBool();
}

std::optional<QString> jsonString(const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  if (!value.isString()) return std::nullopt;
  return value.toString();
}

std::optional<std::int64_t> jsonInteger(const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  if (!value.isDouble()) return std::nullopt;
  const double number = value.toDouble();
  // JSON numbers arrive as doubles: a whole number within the exactly representable range is an integer.
  if (!std::isfinite(number) || std::floor(number) != number || std::fabs(number) > 9007199254740992.0) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(number);
}

namespace {

std::optional<QMap<QString, bool>> boolMap(const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  if (!value.isObject()) return std::nullopt;
  QMap<QString, bool> map;
  const QJsonObject entries = value.toObject();
  for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
    if (!entry.value().isBool()) return std::nullopt;
    map.insert(entry.key(), entry.value().toBool());
  }
  return map;
}

const QString kQuitUnconfirmedCode = QStringLiteral("APP_CONTROL_UNCONFIRMED");

QString unconfirmedQuitSentence(const QString& code) {
  return QStringLiteral("上次退出的后台状态未确认，请检查当前连接。（") + code + QStringLiteral("）");
}

}  // namespace

BackgroundStatusReply BackgroundStatusReply::read(const QJsonObject& reply) {
  BackgroundStatusReply r;
  r.running = jsonBool(reply, QStringLiteral("running"));
  r.canStart = jsonBool(reply, QStringLiteral("canStart"));
  r.admissionPaused = jsonBool(reply, QStringLiteral("admissionPaused"));
  r.operationPhase = jsonString(reply, QStringLiteral("operationPhase"));
  const QJsonValue quit = reply.value(QStringLiteral("quitOperation"));
  if (quit.isObject()) {
    r.hasQuitOperation = true;
    r.quitPhase = jsonString(quit.toObject(), QStringLiteral("phase"));
    r.quitErrorCode = jsonString(quit.toObject(), QStringLiteral("errorCode"));
  }
  if (reply.value(QStringLiteral("permissions")).isObject()) r.permissions = reply.value(QStringLiteral("permissions")).toObject();
  r.commandsEnabled = jsonBool(reply, QStringLiteral("commandsEnabled"));
  r.desktopEnabled = jsonBool(reply, QStringLiteral("desktopEnabled"));
  r.desktopConsentPending = jsonBool(reply, QStringLiteral("desktopConsentPending"));
  r.desktopConsentStatus = jsonString(reply, QStringLiteral("desktopConsentStatus"));
  r.toolPrivacySupported = jsonBool(reply, QStringLiteral("toolPrivacySupported"));
  r.toolPrivacyActive = jsonBool(reply, QStringLiteral("toolPrivacyActive"));
  r.toolPrivacyLiveReloadSupported = jsonBool(reply, QStringLiteral("toolPrivacyLiveReloadSupported"));
  r.toolPrivacyActiveCategories = boolMap(reply, QStringLiteral("toolPrivacyActiveCategories"));
  r.busy = jsonBool(reply, QStringLiteral("busy"));
  const QJsonValue pending = reply.value(QStringLiteral("pending"));
  if (pending.isObject()) {
    r.pendingRequests = jsonInteger(pending.toObject(), QStringLiteral("requests"));
    r.pendingAppSessions = jsonInteger(pending.toObject(), QStringLiteral("appSessions"));
  }
  return r;
}

void BackgroundCapabilities::forget() {
  permissions.reset();
  desktopCapability.reset();
  commandsCapability.reset();
  toolPrivacySupported.reset();
  toolPrivacyActive.reset();
}

void BackgroundCapabilities::take(bool failed, const BackgroundStatusReply& reply, bool redactionUnchanged) {
  const BackgroundStatusReply none;
  const BackgroundStatusReply& r = failed ? none : reply;
  permissions = r.permissions;
  commandsCapability = r.commandsEnabled;
  if (redactionUnchanged) {
    toolPrivacySupported = r.toolPrivacySupported;
    toolPrivacyActive = r.toolPrivacyActive;
    toolPrivacyLiveReloadSupported = r.toolPrivacyLiveReloadSupported.value_or(false);
    toolPrivacyActiveCategories = r.toolPrivacyActiveCategories;
  }
  desktopCapability = r.desktopEnabled;
  desktopConsentPending = r.desktopConsentPending.value_or(false);
  desktopConsentStatus = r.desktopConsentStatus;
}

BackgroundReading readBackground(bool failed, const BackgroundStatusReply& reply) {
  const BackgroundStatusReply none;
  const BackgroundStatusReply& r = failed ? none : reply;
  const QString phase = r.quitPhase.value_or(QString());
  BackgroundReading reading;
  if (r.admissionPaused == true) {
    reading.operationPending = true;
  } else {
    const QString operation = r.operationPhase.value_or(QString());
    reading.operationPending = operation == u"stopping" || operation == u"starting" || phase == u"waiting" ||
                               phase == u"stopping";
  }
  if (failed) {
    reading.state = BackgroundState::unconfirmed;
  } else if (r.running == true) {
    reading.state = BackgroundState::running;
  } else if (r.canStart == true) {
    reading.state = BackgroundState::stopped;
  } else {
    reading.state = BackgroundState::unconfirmed;
  }
  if (phase == u"failed" || phase == u"unconfirmed") {
    reading.statusLine = unconfirmedQuitSentence(r.quitErrorCode.value_or(kQuitUnconfirmedCode));
  } else if (r.quitErrorCode) {
    reading.statusLine = unconfirmedQuitSentence(*r.quitErrorCode);
  } else if (phase == u"waiting" || phase == u"stopping") {
    reading.statusLine = QStringLiteral("上次退出仍在处理后台操作，请稍后重新检查。");
  }
  return reading;
}

QString restartLabel(const std::optional<QString>& state) {
  return state == BackgroundState::stopped ? QStringLiteral("启动") : QStringLiteral("重启");
}

BackgroundLook backgroundLook(bool checking, bool timedOut, bool operationPending, const std::optional<QString>& state) {
  BackgroundLook look;
  if (checking && !timedOut) {
    look = {QStringLiteral("正在核对后台…"), SystemColors::tertiaryLabel, {}, {}};
  } else if (checking) {
    look = {QStringLiteral("后台检查未结束"), SystemColors::tertiaryLabel, {}, {}};
  } else if (operationPending) {
    look = {QStringLiteral("后台操作待确认"), Palette::bad, {}, {}};
  } else if (state == BackgroundState::running) {
    look = {QStringLiteral("后台运行中"), Palette::signal, {}, {}};
  } else if (state == BackgroundState::stopped) {
    look = {QStringLiteral("后台已停止"), SystemColors::tertiaryLabel, {}, {}};
  } else {
    look = {QStringLiteral("后台状态待确认"), Palette::bad, {}, {}};
  }
  QString shortText = look.badgeText;
  shortText.remove(QStringLiteral("后台"));
  look.flightStatus = QStringLiteral("后台服务 · ") + shortText;
  look.sidebarDot =
      state == BackgroundState::running && !checking && !operationPending ? FlightTheme::ok : FlightTheme::text3;
  return look;
}

QString collapseToolTip(const std::optional<QString>& flightStatus) {
  return QString::fromUtf8(ShellText::collapseSidebar) + QStringLiteral(" · ") + flightStatus.value_or(QStringLiteral("后台状态待确认"));
}
