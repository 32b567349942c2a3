#include "library/core/HistoryRules.h"

#include "shell/core/ReplyFields.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace history {

std::optional<QString> scopeThirdElement(const QString& scope) {
  for (QChar c : scope) {
    if (c.unicode() > 0x7f) return std::nullopt;
  }
  QString text = scope;
  text.replace(QLatin1Char('-'), QLatin1Char('+')).replace(QLatin1Char('_'), QLatin1Char('/'));
  while (text.size() % 4 != 0) text.append(QLatin1Char('='));
  const auto decoded =
      QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(*decoded, &error);
  if (error.error != QJsonParseError::NoError || !document.isArray()) return std::nullopt;
  const QJsonArray array = document.array();
  if (array.size() != 3) return std::nullopt;
  for (const QJsonValue& element : array) {
    if (!element.isString()) return std::nullopt;
  }
  return array.at(2).toString();
}

QString scopeDigest(const QString& scope) {
  return QString::fromLatin1(QCryptographicHash::hash(scope.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString relayCallId(const QString& requestId) {
  QByteArray bytes("halvix-desktop-call-v1");
  bytes.append('\0');
  bytes.append(requestId.toUtf8());
  return QStringLiteral("call_") +
         QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

std::optional<QString> nonempty(const QJsonObject& object, const QString& key) {
  const auto value = reply::text(object, key);
  if (!value) return std::nullopt;
  const QString trimmed = value->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

std::optional<QString> displayText(const QJsonObject& object, const QString& key) {
  auto value = nonempty(object, key);
  if (!value) return std::nullopt;
  static const QRegularExpression lineBreak(QStringLiteral("[\\n\\r\\x{2028}\\x{2029}]"));
  const qsizetype cut = value->indexOf(lineBreak);
  if (cut >= 0) value->truncate(cut);
  return value;
}

std::optional<QString> valid(const QJsonValue& value) {
  if (!value.isString()) return std::nullopt;
  const QString trimmed = value.toString().trimmed();
  if (trimmed.isEmpty() || trimmed == QStringLiteral("未关联文件夹") || trimmed == QStringLiteral("这台 Mac")) {
    return std::nullopt;
  }
  return trimmed;
}

std::optional<double> positiveMillis(const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  // Beyond 2^63 milliseconds no date exists (and the conversion to an instant would be undefined).
  constexpr double kBeyondEveryDate = 9223372036854775808.0;
  if (!value.isDouble() || !(value.toDouble() > 0) || !(value.toDouble() < kBeyondEveryDate)) return std::nullopt;
  return value.toDouble();
}

QString sessionTimeText(std::optional<double> latestMillis, const QDate& today, const QTimeZone& zone) {
  if (!latestMillis) return QStringLiteral("时间未记录");
  const QDateTime moment = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(*latestMillis), zone);
  const QDate day = moment.date();
  QString label;
  if (day == today) {
    label = QStringLiteral("今天");
  } else if (day == today.addDays(-1)) {
    label = QStringLiteral("昨天");
  } else {
    label = day.toString(QStringLiteral("yyyy-MM-dd"));
  }
  return label + QLatin1Char(' ') + moment.toString(QStringLiteral("HH:mm"));
}

QString recordTime(double millis, const QTimeZone& zone) {
  return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(millis), zone).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

namespace {
bool isOne(const QJsonValue& value) { return value.isDouble() && value.toDouble() == 1; }
}  // namespace

RecordStatus recordStatus(const QJsonObject& record) {
  const bool error = record.value(QStringLiteral("isError")).toBool(false) || isOne(record.value(QStringLiteral("isError")));
  const QString phase = reply::textOr(record, QStringLiteral("executionPhase"));
  if (isOne(record.value(QStringLiteral("unreadable")))) return {QStringLiteral("记录不可读"), StatusTone::bad};
  if (reply::textOr(record, QStringLiteral("phase")) == QLatin1String("started") || phase == QLatin1String("unknown")) {
    return {QStringLiteral("异常：执行状态待确认"), StatusTone::amber};
  }
  if (phase == QLatin1String("not_started")) {
    return error ? RecordStatus{QStringLiteral("失败 · 未执行"), StatusTone::bad}
                 : RecordStatus{QStringLiteral("未执行"), StatusTone::secondary};
  }
  if (phase == QLatin1String("terminal")) {
    return error ? RecordStatus{QStringLiteral("失败 · 已结束"), StatusTone::bad}
                 : RecordStatus{QStringLiteral("执行已结束"), StatusTone::secondary};
  }
  if (phase == QLatin1String("running")) {
    return error ? RecordStatus{QStringLiteral("返回错误 · 执行中"), StatusTone::amber}
                 : RecordStatus{QStringLiteral("执行中"), StatusTone::signal};
  }
  return error ? RecordStatus{QStringLiteral("返回错误"), StatusTone::bad}
               : RecordStatus{QStringLiteral("回执已返回"), StatusTone::secondary};
}

QString recordSourceLabel(const QJsonObject& record) {
  return reply::textOr(record, QStringLiteral("source")) == QLatin1String("copy") ? QStringLiteral("已汇集副本")
                                                                                  : QStringLiteral("本机记录");
}

QString formattedDetail(const QString& text) {
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
  if (!document.isObject()) return text;
  const auto output = reply::object(document.object(), QStringLiteral("output"));
  if (!output) return text;
  const auto structured = reply::object(*output, QStringLiteral("structuredContent"));
  if (!structured) return text;
  const auto change = reply::object(*structured, QStringLiteral("change"));
  if (!change || !reply::isTrue(*change, QStringLiteral("textAvailable"))) return text;
  const QString removed = reply::textOr(*change, QStringLiteral("removedText"));
  const QString added = reply::textOr(*change, QStringLiteral("addedText"));
  const QString empty = QStringLiteral("（空）");
  return QStringLiteral("文件变更片段\n") +
         (reply::isTrue(*change, QStringLiteral("truncated")) ? QStringLiteral("（片段已截断）\n") : QString()) +
         QStringLiteral("变更前：\n") + (removed.isEmpty() ? empty : removed) + QStringLiteral("\n\n变更后：\n") +
         (added.isEmpty() ? empty : added) + QStringLiteral("\n\n完整回执\n") + text;
}

QString sessionHelp(const QJsonObject& entry) {
  const QStringList lines{
      reply::textOr(entry, QStringLiteral("identityKind")) == QLatin1String("host") ? QStringLiteral("已关联宿主对话")
                                                                                   : QStringLiteral("宿主对话标识未记录"),
      QStringLiteral("Halvix 会话：%1 个").arg(reply::integerOr(entry, QStringLiteral("sessionCount"), 1)),
      QStringLiteral("示例会话 ID：") + reply::textOr(entry, QStringLiteral("sessionId")),
      QStringLiteral("账户标识：") + reply::textOr(entry, QStringLiteral("account"), QStringLiteral("未标记")),
      QStringLiteral("%1 条操作记录").arg(reply::integerOr(entry, QStringLiteral("count"), 0)),
  };
  return lines.join(QLatin1Char('\n'));
}

}  // namespace history
