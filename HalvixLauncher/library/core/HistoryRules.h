#pragma once
// Pure rules of the history page: session scopes and their digests, the relay call id, the text readers of
// backend values, day labels, the record status table, detail formatting and the help and context texts.
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

namespace history {

// The third element of a session scope (base64url of a JSON array of exactly three strings), or none.
std::optional<QString> scopeThirdElement(const QString& scope);
// 64 lowercase hex digits of the SHA-256 of the scope's UTF-8 bytes.
QString scopeDigest(const QString& scope);
// "call_" + hex SHA-256 of "halvix-desktop-call-v1", a zero byte and the request id.
QString relayCallId(const QString& requestId);

// A string member trimmed, or none when missing, not a string or empty.
std::optional<QString> nonempty(const QJsonObject& object, const QString& key);
// `nonempty`, cut at the first line break.
std::optional<QString> displayText(const QJsonObject& object, const QString& key);
// The last component of a "/"-separated path, trailing separators ignored ("/a/notes/" gives "notes"); empty for
// an empty path or one of separators only.
QString lastPathComponent(const QString& path);
// A record value usable as a fact: a non-empty trimmed string that is not a placeholder text.
std::optional<QString> valid(const QJsonValue& value);

// An epoch-millisecond member that is a number greater than 0 and below 2^63, or none.
std::optional<double> positiveMillis(const QJsonObject& object, const QString& key);
// "今天", "昨天" or "yyyy-MM-dd" (plus " HH:mm"), or "时间未记录", in the given zone; `today` is in that zone.
QString sessionTimeText(std::optional<double> latestMillis, const QDate& today, const QTimeZone& zone);
// "yyyy-MM-dd HH:mm" in the given zone.
QString recordTime(double millis, const QTimeZone& zone);

enum class StatusTone { bad, amber, secondary, signal };
struct RecordStatus {
  QString text;
  StatusTone tone;
};
RecordStatus recordStatus(const QJsonObject& record);
// "已汇集副本" or "本机记录".
QString recordSourceLabel(const QJsonObject& record);

QString formattedDetail(const QString& text);

// The five-line tooltip of a session node.
QString sessionHelp(const QJsonObject& entry);

}  // namespace history
