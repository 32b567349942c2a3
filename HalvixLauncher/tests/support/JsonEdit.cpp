#include "support/JsonEdit.h"

#include <QJsonArray>

namespace testing_support {
namespace {

// Rebuilds `container` with the step at `index` of `path` edited: Qt's JSON values are copies all the way down.
QJsonValue edited(const QJsonValue& container, const JsonPath& path, std::size_t index, const QJsonValue* value) {
  const bool last = index + 1 == path.size();
  if (const QString* key = std::get_if<QString>(&path[index])) {
    QJsonObject object = container.toObject();
    if (last) {
      if (value != nullptr) {
        object.insert(*key, *value);
      } else {
        object.remove(*key);
      }
    } else {
      object.insert(*key, edited(object.value(*key), path, index + 1, value));
    }
    return object;
  }
  const int position = std::get<int>(path[index]);
  QJsonArray array = container.toArray();
  if (last) {
    if (value != nullptr) {
      array.replace(position, *value);
    } else {
      array.removeAt(position);
    }
  } else {
    array.replace(position, edited(array.at(position), path, index + 1, value));
  }
  return array;
}

}  // namespace

void editJson(QJsonObject& document, const JsonPath& path, const QJsonValue& value) {
  document = edited(document, path, 0, &value).toObject();
}

void removeJson(QJsonObject& document, const JsonPath& path) { document = edited(document, path, 0, nullptr).toObject(); }

}  // namespace testing_support
