#pragma once
// Reader of the XML property lists that describe application bundles (Info.plist).
#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace InfoPlist {

// The top-level dictionary of an XML property list: strings, integers (qlonglong), reals, booleans, dates,
// data (QByteArray), arrays and nested dictionaries. None when the text is not a well-formed property list
// whose top level is a dictionary.
std::optional<QVariantMap> parse(const QByteArray& xml);

// The same for a file; none when it cannot be read or is implausibly large for an Info.plist.
std::optional<QVariantMap> readFile(const QString& path);

}  // namespace InfoPlist
