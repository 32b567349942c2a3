#include "library/core/MachineLibraryRules.h"

#include "shell/core/ReplyFields.h"

#include <QChar>

#include <algorithm>

namespace library {

namespace {

const QChar zero(u'\0');
const QString available = QStringLiteral("available");

QString state(const QJsonObject& entry) { return reply::textOr(entry, QStringLiteral("state")); }

}  // namespace

std::optional<QString> selectionKey(const QJsonObject& entry) {
  const auto kind = reply::text(entry, QStringLiteral("kind"));
  const auto name = reply::text(entry, QStringLiteral("name"));
  const auto path = reply::text(entry, QStringLiteral("path"));
  if (!kind || !name || !path) return std::nullopt;
  return *kind + zero + *name + zero + *path;
}

QString platformOf(const QString& source) {
  if (source == QLatin1String("Codex") || source == QLatin1String("Codex plugin")) return QStringLiteral("Codex");
  if (source == QLatin1String("Claude") || source == QLatin1String("Claude Code") ||
      source == QLatin1String("Claude Desktop") || source == QLatin1String("Claude plugin")) {
    return QStringLiteral("Claude");
  }
  if (source == QLatin1String("selected")) return QStringLiteral("所选文件夹");
  if (source.startsWith(QLatin1String("path:"))) return QStringLiteral("其他来源");
  return source;
}

QString groupKey(const QString& kind, const QString& platform, const QString& source) {
  return kind + zero + platform + zero + source;
}

bool scalarLess(const QString& a, const QString& b) {
  // UTF-16 order differs from scalar order only where a surrogate meets a unit of U+E000 to U+FFFF: lift
  // surrogates above that range before comparing.
  const auto rank = [](char16_t unit) -> char32_t {
    return QChar::isSurrogate(unit) ? char32_t(unit) + 0x2000 : unit >= 0xE000 ? char32_t(unit) - 0x800 : unit;
  };
  const qsizetype common = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < common; ++i) {
    const char16_t x = a[i].unicode(), y = b[i].unicode();
    if (x != y) return rank(x) < rank(y);
  }
  return a.size() < b.size();
}

int naturalCompare(const QString& a, const QString& b) {
  qsizetype i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i].isDigit() && b[j].isDigit()) {
      qsizetype iEnd = i, jEnd = j;
      while (iEnd < a.size() && a[iEnd].isDigit()) ++iEnd;
      while (jEnd < b.size() && b[jEnd].isDigit()) ++jEnd;
      qsizetype iStart = i, jStart = j;
      while (iStart + 1 < iEnd && a[iStart].digitValue() == 0) ++iStart;
      while (jStart + 1 < jEnd && b[jStart].digitValue() == 0) ++jStart;
      const qsizetype iLength = iEnd - iStart, jLength = jEnd - jStart;
      if (iLength != jLength) return iLength < jLength ? -1 : 1;
      for (qsizetype k = 0; k < iLength; ++k) {
        const int x = a[iStart + k].digitValue(), y = b[jStart + k].digitValue();
        if (x != y) return x < y ? -1 : 1;
      }
      i = iEnd;
      j = jEnd;
      continue;
    }
    const QChar x = a[i].toCaseFolded(), y = b[j].toCaseFolded();
    if (x != y) return x.unicode() < y.unicode() ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

QString messageFor(const QString& code) {
  static const QHash<QString, QString> texts{
      {QStringLiteral("MACHINE_SKILL_INVALID"), QStringLiteral("该目录的 SKILL.md 缺少有效的名称或描述。")},
      {QStringLiteral("MACHINE_SKILL_NAME_CONFLICT"), QStringLiteral("已有同名条目。请先移除原条目，再添加新来源。")},
      {QStringLiteral("MACHINE_MCP_NAME_CONFLICT"), QStringLiteral("已有同名条目。请先移除原条目，再添加新来源。")},
      {QStringLiteral("MACHINE_MCP_CONFIG_INVALID"),
       QStringLiteral("未找到有效的 MCP 配置，请选择包含服务器列表的 JSON 或 TOML 文件。")},
      {QStringLiteral("MACHINE_MCP_UNAVAILABLE"), QStringLiteral("该 MCP 已禁用或使用了当前不支持的连接方式。")},
      {QStringLiteral("MCP_CONFIG_VARIABLE_UNSUPPORTED"), QStringLiteral("该 MCP 使用了其他客户端的专用变量，暂不支持。")},
      {QStringLiteral("MCP_AUTH_OR_ENVIRONMENT_UNSUPPORTED"), QStringLiteral("该 MCP 的认证方式或远程运行环境暂不支持。")},
      {QStringLiteral("MCP_APPROVAL_POLICY_UNSUPPORTED"),
       QStringLiteral("该 MCP 包含原客户端的工具审批或权限规则，无法保留该规则。")},
      {QStringLiteral("MACHINE_LIBRARY_ENCODING"), QStringLiteral("Skill 文件不是有效的 UTF-8 文本。")},
      {QStringLiteral("MACHINE_LIBRARY_FILE_INVALID"), QStringLiteral("Skill 文件超过大小限制或不是普通文件。")},
      {QStringLiteral("CONTEXT_RESOURCE_MISSING"), QStringLiteral("Skill 的文件链接指向所选目录之外。")},
      {QStringLiteral("MACHINE_LIBRARY_PATH"), QStringLiteral("无法读取所选文件夹，请检查访问权限。")},
      {QStringLiteral("MACHINE_LIBRARY_LIMIT"), QStringLiteral("所选内容超出当前支持的数量或大小。")},
      {QStringLiteral("MACHINE_SKILL_TOO_LARGE"), QStringLiteral("所选内容超出当前支持的数量或大小。")},
      {QStringLiteral("ALREADY_RUNNING"), QStringLiteral("配置正在被修改，请稍后重新读取。")},
  };
  if (const auto found = texts.constFind(code); found != texts.constEnd()) return *found;
  return QStringLiteral("无法完成操作（") + code + QStringLiteral("）。请检查连接、文件和权限后重试。");
}

Groups groupEntries(const QString& kind, const Entries& registered, const Entries& scanned) {
  const auto ofKind = [&kind](const QJsonObject& entry) {
    return reply::textOr(entry, QStringLiteral("kind")) == kind;
  };
  QHash<QString, QString> sourceByKey;
  for (const QJsonObject& entry : scanned) {
    if (!ofKind(entry)) continue;
    const auto key = selectionKey(entry);
    const auto source = reply::text(entry, QStringLiteral("source"));
    if (key && source && !sourceByKey.contains(*key)) sourceByKey.insert(*key, *source);
  }
  Groups groups;
  const auto add = [&](QJsonObject entry) {
    const auto key = selectionKey(entry);
    QString source;
    if (key && sourceByKey.contains(*key)) {
      source = sourceByKey.value(*key);
    } else if (const auto own = reply::text(entry, QStringLiteral("source"))) {
      source = *own;
    } else {
      source = QStringLiteral("path:") + reply::textOr(entry, QStringLiteral("path"), QStringLiteral("未提供路径"));
    }
    // Most entries already carry the source they are listed under; writing it again would copy the entry.
    if (entry.value(QStringLiteral("source")) != QJsonValue(source)) entry.insert(QStringLiteral("source"), source);
    groups[platformOf(source)][source].push_back(std::move(entry));
  };
  for (const QJsonObject& entry : registered) {
    if (ofKind(entry)) add(entry);
  }
  for (const QJsonObject& entry : scanned) {
    if (ofKind(entry) && reply::text(entry, QStringLiteral("state")) != QStringLiteral("added")) add(entry);
  }
  return groups;
}

QSet<QString> prunedChecks(const QSet<QString>& checked, const Entries& scanned) {
  QSet<QString> kept;
  if (checked.isEmpty()) return kept;
  for (const QJsonObject& entry : scanned) {
    if (state(entry) != available) continue;
    if (const auto key = selectionKey(entry); key && checked.contains(*key)) kept.insert(*key);
  }
  return kept;
}

namespace {

QStringList scalarSorted(QStringList keys) {
  std::sort(keys.begin(), keys.end(), scalarLess);
  return keys;
}

QString headingOf(const QString& source, const std::optional<QString>& scanPath) {
  if (source == QLatin1String("selected")) return scanPath.value_or(QStringLiteral("所选文件夹"));
  if (source.startsWith(QLatin1String("path:"))) return source.mid(5);
  return source;
}

}  // namespace

Entries renderRows(const Groups& groups, const QSet<QString>& expanded, const QString& kind,
                   const std::optional<QString>& scanPath) {
  Entries rows;
  for (const QString& platform : scalarSorted(groups.keys())) {
    const auto& sources = groups[platform];
    qsizetype count = 0;
    for (const Entries& entries : sources) count += qsizetype(entries.size());
    const QString platformKey = groupKey(kind, platform);
    rows.push_back(QJsonObject{{QStringLiteral("heading"), platform},
                               {QStringLiteral("groupKey"), platformKey},
                               {QStringLiteral("platform"), platform},
                               {QStringLiteral("count"), count},
                               {QStringLiteral("level"), 0}});
    if (!expanded.contains(platformKey)) continue;
    const bool subHeadings = !(sources.size() == 1 && sources.constBegin().key() == platform);
    const int level = subHeadings ? 2 : 1;
    for (const QString& source : scalarSorted(sources.keys())) {
      const Entries& entries = sources[source];
      if (subHeadings) {
        const QString sourceKey = groupKey(kind, platform, source);
        rows.push_back(QJsonObject{{QStringLiteral("heading"), headingOf(source, scanPath)},
                                   {QStringLiteral("groupKey"), sourceKey},
                                   {QStringLiteral("platform"), platform},
                                   {QStringLiteral("groupSource"), source},
                                   {QStringLiteral("count"), qsizetype(entries.size())},
                                   {QStringLiteral("level"), 1}});
        if (!expanded.contains(sourceKey)) continue;
      }
      std::vector<std::pair<QString, const QJsonObject*>> named;
      named.reserve(entries.size());
      for (const QJsonObject& entry : entries) {
        named.emplace_back(reply::textOr(entry, QStringLiteral("name")), &entry);
      }
      std::stable_sort(named.begin(), named.end(),
                       [](const auto& a, const auto& b) { return naturalCompare(a.first, b.first) < 0; });
      for (const auto& [name, entry] : named) {
        QJsonObject row = *entry;
        row.insert(QStringLiteral("level"), level);
        rows.push_back(std::move(row));
      }
    }
  }
  return rows;
}

QSet<QString> selectableKeys(const Groups& groups, const QJsonObject& heading) {
  QSet<QString> keys;
  const auto platform = reply::text(heading, QStringLiteral("platform"));
  if (!platform || !groups.contains(*platform)) return keys;
  const auto& sources = groups[*platform];
  const auto collect = [&keys](const Entries& entries) {
    for (const QJsonObject& entry : entries) {
      if (state(entry) != available) continue;
      if (const auto key = selectionKey(entry)) keys.insert(*key);
    }
  };
  if (const auto source = reply::text(heading, QStringLiteral("groupSource"))) {
    if (sources.contains(*source)) collect(sources[*source]);
  } else {
    for (const Entries& entries : sources) collect(entries);
  }
  return keys;
}

EntryDetail entryDetail(const QJsonObject& entry) {
  const QString path = reply::textOr(entry, QStringLiteral("path"));
  const QString entryState = reply::textOr(entry, QStringLiteral("state"), QStringLiteral("unsupported"));
  const auto code = reply::text(entry, QStringLiteral("code"));
  const QString dot = QStringLiteral(" · ");
  if (entryState == QLatin1String("registered")) {
    if (reply::isTrue(entry, QStringLiteral("available"))) return {QStringLiteral("已添加") + dot + path, true};
    QString problem;
    if (code) {
      problem = messageFor(*code);
    } else if (const auto nested = reply::text(reply::objectOrEmpty(entry, QStringLiteral("error")), QStringLiteral("code"))) {
      problem = messageFor(*nested);
    } else {
      problem = QStringLiteral("来源不可用，请检查文件和权限。");
    }
    return {QStringLiteral("已添加 · ") + problem + dot + path, false};
  }
  if (entryState == available) return {QStringLiteral("可添加") + dot + path, true};
  if (entryState == QLatin1String("conflict")) return {QStringLiteral("同名来源已添加") + dot + path, false};
  if (reply::isFalse(entry, QStringLiteral("enabled"))) return {QStringLiteral("原客户端配置中已停用") + dot + path, false};
  return {(code ? messageFor(*code) : QStringLiteral("连接方式不受支持")) + dot + path, false};
}

QJsonObject mergeSkipped(const QJsonObject& a, const QJsonObject& b) {
  QJsonObject merged;
  for (const char* count : {"unreadable", "invalid"}) {
    const QString key = QString::fromLatin1(count);
    merged.insert(key, qint64(reply::integerOr(a, key, 0) + reply::integerOr(b, key, 0)));
  }
  for (const char* flag : {"limited", "depthLimited", "directoriesLimited", "entriesLimited"}) {
    const QString key = QString::fromLatin1(flag);
    merged.insert(key, reply::isTrue(a, key) || reply::isTrue(b, key));
  }
  return merged;
}

Entries mergeFolder(const Entries& common, const Entries& folder) {
  Entries merged;
  merged.reserve(common.size() + folder.size());
  QSet<QString> seen;
  seen.reserve(qsizetype(common.size() + folder.size()));
  for (const Entries* list : {&common, &folder}) {
    for (const QJsonObject& entry : *list) {
      const auto key = selectionKey(entry);
      if (!key || seen.contains(*key)) continue;
      seen.insert(*key);
      merged.push_back(entry);
    }
  }
  return merged;
}

QString statusLine(const StatusInputs& in) {
  QStringList parts;
  if (in.message) parts << *in.message;
  if (in.registryAvailable) {
    parts << QStringLiteral("已添加 ") + QString::number(in.registeredOfKind) + QStringLiteral(" 个 ") +
                 (in.kind == QLatin1String("skill") ? QStringLiteral("Skill") : QStringLiteral("MCP")) +
                 QStringLiteral("。");
  } else {
    parts << QStringLiteral("已添加列表暂不可用。");
  }
  if (in.hasScanned) {
    parts << QStringLiteral("发现 ") + QString::number(in.scannedOfKind) + QStringLiteral(" 项；勾选需要的项目后添加。");
  }
  if (in.skipped) {
    const QJsonObject& skipped = *in.skipped;
    if (reply::integerOr(skipped, QStringLiteral("unreadable"), 0) > 0) parts << QStringLiteral("部分来源无法读取。");
    if (reply::integerOr(skipped, QStringLiteral("invalid"), 0) > 0) {
      parts << QStringLiteral("部分来源不符合格式或链接限制，或不含 MCP。");
    }
    if (reply::isTrue(skipped, QStringLiteral("limited"))) {
      QStringList limits;
      if (reply::isTrue(skipped, QStringLiteral("depthLimited"))) limits << QStringLiteral("目录深度");
      if (reply::isTrue(skipped, QStringLiteral("directoriesLimited"))) limits << QStringLiteral("目录数量");
      if (reply::isTrue(skipped, QStringLiteral("entriesLimited"))) limits << QStringLiteral("目录项数量");
      parts << QStringLiteral("扫描达到") + (limits.isEmpty() ? QStringLiteral("遍历") : limits.join(QStringLiteral("、"))) +
                   QStringLiteral("上限，结果可能不完整；可扫描具体文件夹。");
    }
  }
  return parts.join(QLatin1Char(' '));
}

std::vector<McpServer> addableServers(const QJsonObject& inspection) {
  std::vector<McpServer> servers;
  for (const QJsonValue& value : reply::array(inspection, QStringLiteral("servers")).value_or(QJsonArray{})) {
    if (!value.isObject()) continue;
    const QJsonObject server = value.toObject();
    const auto name = reply::text(server, QStringLiteral("name"));
    const auto transport = reply::text(server, QStringLiteral("transport"));
    if (reply::isTrue(server, QStringLiteral("enabled")) && reply::isTrue(server, QStringLiteral("supported")) && name &&
        transport) {
      servers.push_back({*name, *transport});
    }
  }
  return servers;
}

QString batchSummary(int added, int failed, const QStringList& failures) {
  QString summary = QStringLiteral("已添加 ") + QString::number(added) + QStringLiteral(" 项");
  if (failed == 0) return summary + QStringLiteral("。");
  summary += QStringLiteral("，") + QString::number(failed) + QStringLiteral(" 项未能添加。");
  if (!failures.isEmpty()) summary += QLatin1Char(' ') + failures.mid(0, 3).join(QStringLiteral("；"));
  return summary;
}

}  // namespace library
