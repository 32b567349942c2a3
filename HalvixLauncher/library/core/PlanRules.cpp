#include "library/core/PlanRules.h"

#include "library/core/HistoryRules.h"
#include "shell/core/ReplyFields.h"

#include <sys/stat.h>

#include <algorithm>

namespace plans {

QString rowTitle(const QJsonObject& entry) {
  return reply::textOr(entry, QStringLiteral("goal"), QStringLiteral("计划内容不可读"));
}

QString rowSubtitle(const QJsonObject& entry, bool projectSource, const QTimeZone& zone) {
  const auto created = history::positiveMillis(entry, QStringLiteral("createdAt"));
  QString text = created ? history::recordTime(*created, zone) : QStringLiteral("时间未记录");
  if (projectSource) {
    text += QStringLiteral(" · ") + reply::textOr(entry, QStringLiteral("status"), QStringLiteral("未记录"));
    if (reply::isTrue(entry, QStringLiteral("latestUnfinished"))) text += QStringLiteral(" · 最新未完成");
    return text;
  }
  text += QStringLiteral(" · 账户标识 ") + reply::textOr(entry, QStringLiteral("account"), QStringLiteral("未标记"));
  if (const auto count = reply::integer(entry, QStringLiteral("snapshotCount")); count && *count > 1) {
    text += QStringLiteral(" · ") + QString::number(*count) + QStringLiteral(" 份快照");
  }
  return text;
}

namespace {

std::optional<QByteArray> quoted(const QString& text) {
  if (!QStringView(text).isValidUtf16()) return std::nullopt;
  QByteArray out("\"");
  for (const char c : text.toUtf8()) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '/': out += "\\/"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += QByteArray("\\u00") + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
        } else {
          out += c;
        }
    }
  }
  return out + '"';
}

}  // namespace

std::optional<QByteArray> sortedPrettyJson(const QList<std::pair<QString, QString>>& members) {
  auto sorted = members;
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  if (sorted.isEmpty()) return QByteArray("{\n\n}");
  QByteArray out("{\n");
  for (qsizetype i = 0; i < sorted.size(); ++i) {
    const auto key = quoted(sorted[i].first);
    const auto value = quoted(sorted[i].second);
    if (!key || !value) return std::nullopt;
    out += "  " + *key + " : " + *value + (i + 1 < sorted.size() ? ",\n" : "\n");
  }
  return out + "}";
}

std::optional<QString> resumePrompt(const QString& projectPath, const QString& taskDirectory,
                                    const QString& taskSessionId) {
  const auto json = sortedPrettyJson({{QStringLiteral("projectPath"), projectPath},
                                      {QStringLiteral("taskDirectory"), taskDirectory},
                                      {QStringLiteral("taskSessionId"), taskSessionId}});
  if (!json) return std::nullopt;
  return QStringLiteral(
             "请继续这条已选项目任务。先读取项目约定、项目教训、PROCESS.md 和最新压缩记录，核对任务状态及原始执行 ID；"
             "执行中及时更新 PROCESS.md，记录进度、阻塞和下一步：") +
         QLatin1Char('\n') + QString::fromUtf8(*json);
}

bool isPlainDirectory(const QString& path) {
  if (path.isEmpty()) return false;
  QString trimmed = path;
  while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/'))) trimmed.chop(1);
  if (trimmed.endsWith(QStringLiteral(".app"), Qt::CaseInsensitive)) return false;
  struct stat info {};
  if (::lstat(trimmed.toLocal8Bit().constData(), &info) != 0) return false;
  return S_ISDIR(info.st_mode);
}

}  // namespace plans
