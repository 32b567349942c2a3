#pragma once
// Strict readers of backend replies for the settings, history, plans and library pages. A member of the wrong
// type counts as absent, so the page falls back to its default: a Boolean is only JSON true or false, an integer
// only an integral number, a text only a JSON string. Three-valued states (granted, denied, unknown) are
// std::optional<bool>; unknown is shown as checking or awaiting confirmation, never as denied.
#include "shell/core/BackgroundStatus.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <optional>

using TriState = std::optional<bool>;

namespace reply {

// The member as a Boolean, or none.
inline TriState triState(const QJsonObject& object, const QString& key) { return jsonBool(object, key); }
// True only for JSON true.
inline bool isTrue(const QJsonObject& object, const QString& key) { return jsonBool(object, key) == true; }
// True only for JSON false.
inline bool isFalse(const QJsonObject& object, const QString& key) { return jsonBool(object, key) == false; }
inline bool boolOr(const QJsonObject& object, const QString& key, bool fallback) {
  return jsonBool(object, key).value_or(fallback);
}

inline std::optional<std::int64_t> integer(const QJsonObject& object, const QString& key) {
  return jsonInteger(object, key);
}
inline std::int64_t integerOr(const QJsonObject& object, const QString& key, std::int64_t fallback) {
  return jsonInteger(object, key).value_or(fallback);
}

inline std::optional<QString> text(const QJsonObject& object, const QString& key) { return jsonString(object, key); }
inline QString textOr(const QJsonObject& object, const QString& key, const QString& fallback = {}) {
  return jsonString(object, key).value_or(fallback);
}
// A string that is not empty, or none.
inline std::optional<QString> nonEmptyText(const QJsonObject& object, const QString& key) {
  auto value = jsonString(object, key);
  if (value && value->isEmpty()) return std::nullopt;
  return value;
}

inline std::optional<QJsonObject> object(const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  if (!value.isObject()) return std::nullopt;
  return value.toObject();
}
// The nested object, or an empty one.
inline QJsonObject objectOrEmpty(const QJsonObject& parent, const QString& key) {
  return object(parent, key).value_or(QJsonObject{});
}
inline std::optional<QJsonArray> array(const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  if (!value.isArray()) return std::nullopt;
  return value.toArray();
}

// "available" false means there is nothing to read (with an upper-case "reason"), not a failure.
inline bool unavailable(const QJsonObject& object) { return isFalse(object, QStringLiteral("available")); }

}  // namespace reply
