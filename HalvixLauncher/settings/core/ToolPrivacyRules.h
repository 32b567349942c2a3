#pragma once
// What the tool-result redaction settings read, save and show: the four credential categories, the strict
// reading of a status reply, the save's arguments and when it counts as done, the feedback after a save, and
// the row's status text ("in effect" only when the running backend has loaded what is set).
#include "shell/core/ReplyFields.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

struct PrivacyCategorySpec {
  QString key, title, detail;
};
// The known categories, in the page's order; a category switch's tag is its index here.
const QList<PrivacyCategorySpec>& privacyCategorySpecs();

using PrivacyCategories = QMap<QString, bool>;

// A member that is an object of Booleans, or none.
std::optional<PrivacyCategories> privacyCategoryMap(const QJsonObject& reply, const QString& key);
// "toolPrivacyCategories" only when it holds exactly the known categories, each a Boolean.
std::optional<PrivacyCategories> readPrivacyCategories(const QJsonObject& reply);

// A change the user asked for; no category means the master switch.
struct PrivacyChange {
  std::optional<QString> category;
  bool enabled = false;
  bool operator==(const PrivacyChange&) const = default;
};

QStringList privacyStatusArguments();
QStringList privacySaveArguments(const PrivacyChange& change, bool expected);
// The save took: exit 0, a reply, and the reply carries the requested value.
bool privacySaveDone(const PrivacyChange& change, std::int32_t status, const std::optional<QJsonObject>& reply);

struct PrivacyFeedback {
  QString text;
  bool warning = false;
  bool operator==(const PrivacyFeedback&) const = default;
};
// What a done save says, by the reply's "activation".
PrivacyFeedback activationFeedback(const QJsonObject& reply);
// The activation lets the save take the backend's load state from its reply.
bool activationLoaded(const QJsonObject& reply);

namespace privacy_text {
inline const QString checkingChange = QStringLiteral("正在核对本机脱敏设置…");
inline const QString saving = QStringLiteral("正在保存本机脱敏设置…");
inline const QString unchanged = QStringLiteral("本机设置已经是所选状态。");
inline const QString busy = QStringLiteral("请先完成当前操作，再切换脱敏设置。");
inline const QString watchdogDropped = QStringLiteral("脱敏设置检查尚未结束，请等待原检查完成后再操作。");
inline const QString stillChecking = QStringLiteral("上一次脱敏设置检查尚未结束，请等待原检查完成。");
inline const QString changedElsewhere = QStringLiteral("脱敏设置已被其他窗口更改，本次没有覆盖。请查看最新状态后重新选择。");
QString cannotRead(const QString& code);
QString unconfirmedSave(const QString& code);
}  // namespace privacy_text

// The running backend's redaction load state (written by a loaded save and by the background check).
struct PrivacyLoadState {
  TriState supported, active;
  std::optional<PrivacyCategories> activeCategories;
};

struct ToolPrivacyInputs {
  TriState enabled;
  std::optional<PrivacyCategories> categories;
  PrivacyLoadState load;
  bool checking = false, checkTimedOut = false, saving = false, updating = false;
  std::optional<QString> backgroundState;
  bool backgroundOperationPending = false, checkingBackground = false;
};

struct CategorySwitchLook {
  bool on = false, enabled = false;
  bool operator==(const CategorySwitchLook&) const = default;
};

struct ToolPrivacyLook {
  QString status;
  bool confirmed = false;
  bool switchOn = false, switchEnabled = false;
  QString accessibilityLabel;
  QMap<QString, CategorySwitchLook> categorySwitches;
};

ToolPrivacyLook toolPrivacyLook(const ToolPrivacyInputs& in);
