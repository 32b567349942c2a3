#pragma once
// Edits deep inside a JSON document for table tests: a path of member names and array indices.
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <variant>
#include <vector>

namespace testing_support {

using JsonPath = std::vector<std::variant<QString, int>>;

// Sets the value at `path` (creating the last member when missing).
void editJson(QJsonObject& document, const JsonPath& path, const QJsonValue& value);
// Removes the member (or array element) at `path`.
void removeJson(QJsonObject& document, const JsonPath& path);

}  // namespace testing_support
