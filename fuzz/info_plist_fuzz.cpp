// The launcher's Info.plist reader on any bytes. A text it accepts holds only the value kinds it names.
#include <QByteArray>
#include <QDateTime>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "shell/core/InfoPlist.h"

namespace {

bool known_kinds(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
    case QMetaType::QDateTime:
    case QMetaType::QByteArray:
      return true;
    case QMetaType::QVariantList:
      for (const QVariant& item : value.toList())
        if (!known_kinds(item)) return false;
      return true;
    case QMetaType::QVariantMap:
      for (const QVariant& item : value.toMap())
        if (!known_kinds(item)) return false;
      return true;
    default:
      return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray xml(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  if (const auto parsed = InfoPlist::parse(xml); parsed && !known_kinds(QVariant(*parsed))) {
    std::fprintf(stderr, "a value of a kind property lists do not have\n");
    std::abort();
  }
  return 0;
}
