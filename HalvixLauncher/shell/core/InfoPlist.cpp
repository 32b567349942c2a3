#include "shell/core/InfoPlist.h"

#include <QDateTime>
#include <QFile>
#include <QVariantList>
#include <QXmlStreamReader>

namespace InfoPlist {
namespace {

constexpr qint64 kMaxFileBytes = 1 << 20;
constexpr int kMaxDepth = 64;

std::optional<QVariant> readValue(QXmlStreamReader& xml, int depth);

std::optional<QVariant> readArray(QXmlStreamReader& xml, int depth) {
  QVariantList list;
  while (xml.readNextStartElement()) {
    auto value = readValue(xml, depth + 1);
    if (!value) return std::nullopt;
    list.append(*value);
  }
  if (xml.hasError()) return std::nullopt;
  return QVariant(list);
}

std::optional<QVariant> readDict(QXmlStreamReader& xml, int depth) {
  QVariantMap map;
  while (xml.readNextStartElement()) {
    if (xml.name() != u"key") return std::nullopt;
    const QString key = xml.readElementText();
    if (xml.hasError() || !xml.readNextStartElement()) return std::nullopt;
    auto value = readValue(xml, depth + 1);
    if (!value) return std::nullopt;
    map.insert(key, *value);
  }
  if (xml.hasError()) return std::nullopt;
  return QVariant(map);
}

// Reads the element the reader stands on; leaves the reader on its end element.
std::optional<QVariant> readValue(QXmlStreamReader& xml, int depth) {
  if (depth > kMaxDepth) return std::nullopt;
  const QString name = xml.name().toString();
  if (name == u"dict") return readDict(xml, depth);
  if (name == u"array") return readArray(xml, depth);
  if (name == u"true" || name == u"false") {
    xml.skipCurrentElement();
    if (xml.hasError()) return std::nullopt;
    return QVariant(name == u"true");
  }
  const QString text = xml.readElementText();
  if (xml.hasError()) return std::nullopt;
  bool ok = false;
  if (name == u"string") return QVariant(text);
  if (name == u"integer") {
    const qlonglong value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<QVariant>(value) : std::nullopt;
  }
  if (name == u"real") {
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional<QVariant>(value) : std::nullopt;
  }
  if (name == u"date") {
    const QDateTime value = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    return value.isValid() ? std::optional<QVariant>(value) : std::nullopt;
  }
  if (name == u"data") return QVariant(QByteArray::fromBase64(text.toLatin1()));
  return std::nullopt;
}

}  // namespace

std::optional<QVariantMap> parse(const QByteArray& bytes) {
  QXmlStreamReader xml(bytes);
  if (!xml.readNextStartElement() || xml.name() != u"plist") return std::nullopt;
  if (!xml.readNextStartElement()) return std::nullopt;
  auto top = readValue(xml, 0);
  // Read to the end so that trailing garbage makes the whole file unreadable.
  while (!xml.atEnd()) xml.readNext();
  if (!top || xml.hasError() || top->typeId() != QMetaType::QVariantMap) return std::nullopt;
  return top->toMap();
}

std::optional<QVariantMap> readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.read(kMaxFileBytes + 1);
  if (bytes.size() > kMaxFileBytes) return std::nullopt;
  return parse(bytes);
}

}  // namespace InfoPlist
