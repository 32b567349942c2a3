#pragma once
// Pure rules of the Skills and MCP page: selection keys, platforms and group keys, the grouping and the rows
// with their sort orders, the texts of codes, entries, the status line and a batch, the skipped summaries and
// the merge of a folder scan into the common one.
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace library {

using Entries = std::vector<QJsonObject>;
// platform -> source key -> entries of the shown kind
using Groups = QHash<QString, QHash<QString, Entries>>;

// "kind", "name" and "path" joined by U+0000, or none without all three as strings.
std::optional<QString> selectionKey(const QJsonObject& entry);
// The heading an entry of this source is listed under.
QString platformOf(const QString& source);
// kind U+0000 platform U+0000 source (empty for a platform heading).
QString groupKey(const QString& kind, const QString& platform, const QString& source = {});

// Unicode scalar value order (not UTF-16 code unit order, not the locale's).
bool scalarLess(const QString& a, const QString& b);
// Runs of digits compare by value, other text without regard to letter case: skill9 before skill10.
int naturalCompare(const QString& a, const QString& b);

// The text shown for a backend error code.
QString messageFor(const QString& code);

// `registered` and `scanned` of one kind, grouped (registered first, scanned entries marked "added" left out;
// each entry's "source" resolved through the scan).
Groups groupEntries(const QString& kind, const Entries& registered, const Entries& scanned);
// Checked keys that still belong to available scanned entries (of both kinds).
QSet<QString> prunedChecks(const QSet<QString>& checked, const Entries& scanned);
// The table's rows: a heading per platform (scalar order), sub-headings per source unless a platform's only
// source is named like it, entries in natural name order (stable) under expanded headings.
Entries renderRows(const Groups& groups, const QSet<QString>& expanded, const QString& kind,
                   const std::optional<QString>& scanPath);
// The selection keys of available entries under a heading row.
QSet<QString> selectableKeys(const Groups& groups, const QJsonObject& heading);
// The same keys one by one, in list order, until `visit` answers false.
void visitSelectableKeys(const Groups& groups, const QJsonObject& heading, const std::function<bool(const QString&)>& visit);

// An entry row's second line and whether it reads as good (secondary colour) or as a problem (amber).
struct EntryDetail {
  QString text;
  bool good = false;
};
EntryDetail entryDetail(const QJsonObject& entry);

// Two skipped summaries as one: counts added, flags or-ed.
QJsonObject mergeSkipped(const QJsonObject& a, const QJsonObject& b);
// Common entries then folder entries, deduplicated by selection key (first kept, key-less dropped).
Entries mergeFolder(const Entries& common, const Entries& folder);

struct StatusInputs {
  std::optional<QString> message;
  bool registryAvailable = false;
  qsizetype registeredOfKind = 0;
  bool hasScanned = false;
  qsizetype scannedOfKind = 0;
  std::optional<QJsonObject> skipped;
  QString kind;
};
QString statusLine(const StatusInputs& inputs);

// The servers of an inspection that can be added: enabled, supported, with a name and a transport.
struct McpServer {
  QString name, transport;
};
std::vector<McpServer> addableServers(const QJsonObject& inspection);

QString batchSummary(int added, int failed, const QStringList& failures);

}  // namespace library
