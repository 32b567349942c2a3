#pragma once
// Typed reads of JSON object members for the relay's wire documents: a member of the wrong JSON type reads
// as absent, exactly like a missing one.
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <vector>

namespace relay_json {

inline std::optional<QString> text(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1StringView(key));
  if (!value.isString()) return std::nullopt;
  return value.toString();
}

// Present, a string and not empty.
inline std::optional<QString> nonEmptyText(const QJsonObject& object, const char* key) {
  auto value = text(object, key);
  if (!value || value->isEmpty()) return std::nullopt;
  return value;
}

// A number that converts exactly to a 64-bit integer (3 and 3.0 do, 3.5 and 1e30 do not).
inline std::optional<qint64> integer(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1StringView(key));
  if (!value.isDouble()) return std::nullopt;
  const qint64 first = value.toInteger(0);
  if (first != value.toInteger(1)) return std::nullopt;
  return first;
}

inline std::optional<bool> boolean(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1StringView(key));
  if (!value.isBool()) return std::nullopt;
  return value.toBool();
}

// An array whose every element is an object; anything else is absent.
inline std::optional<std::vector<QJsonObject>> objects(const QJsonValue& value) {
  if (!value.isArray()) return std::nullopt;
  const QJsonArray array = value.toArray();
  std::vector<QJsonObject> result;
  result.reserve(static_cast<std::size_t>(array.size()));
  for (const QJsonValue& element : array) {
    if (!element.isObject()) return std::nullopt;
    result.push_back(element.toObject());
  }
  return result;
}

inline std::optional<std::vector<QJsonObject>> objects(const QJsonObject& object, const char* key) {
  return objects(object.value(QLatin1StringView(key)));
}

}  // namespace relay_json
