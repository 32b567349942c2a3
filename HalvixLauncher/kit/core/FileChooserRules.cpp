#include "kit/core/FileChooserRules.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

bool hasExtension(const QString& path, const QStringList& extensions)
{
    const QString suffix = QFileInfo(path).suffix();
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](const QString& extension) { return suffix.compare(extension, Qt::CaseInsensitive) == 0; });
}

// A run of digits at `from` without its leading zeros; `from` moves past the run.
QStringView digitRun(const QString& text, qsizetype& from)
{
    qsizetype start = from;
    while (from < text.size() && text[from].isDigit())
        ++from;
    while (start + 1 < from && text[start] == QLatin1Char('0'))
        ++start;
    return QStringView(text).mid(start, from - start);
}

// Names as people sort them: runs of digits by their value, everything else without regard to case.
bool naturalLess(const QString& a, const QString& b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            const QStringView x = digitRun(a, i), y = digitRun(b, j);
            if (x.size() != y.size())
                return x.size() < y.size();
            if (const int order = x.compare(y); order != 0)
                return order < 0;
            continue;
        }
        const QChar x = a[i].toCaseFolded(), y = b[j].toCaseFolded();
        if (x != y)
            return x < y;
        ++i;
        ++j;
    }
    if (a.size() - i != b.size() - j)
        return a.size() - i < b.size() - j;
    return a < b;
}

} // namespace

bool FileChooserRules::isBundle(const QString& path) const
{
    return !bundleExtensions.isEmpty() && hasExtension(path, bundleExtensions) && QFileInfo(path).isDir();
}

ChooserEntry chooserEntry(const QString& path, const FileChooserRules& rules)
{
    const QFileInfo info(path);
    ChooserEntry entry;
    entry.name = info.fileName();
    entry.path = QDir::cleanPath(info.absoluteFilePath());
    entry.modified = info.lastModified();
    entry.bundle = rules.isBundle(path);
    if (entry.bundle) {
        entry.kind = ChooserEntry::Kind::item;
    } else if (info.isDir()) {
        entry.kind = ChooserEntry::Kind::folder;
    } else if (!rules.folders && (rules.fileExtensions.isEmpty() || hasExtension(path, rules.fileExtensions))) {
        entry.kind = ChooserEntry::Kind::item;
    } else {
        entry.kind = ChooserEntry::Kind::unavailable;
    }
    return entry;
}

std::vector<ChooserEntry> listChooserFolder(const QString& folder, const FileChooserRules& rules)
{
    const QDir dir(folder);
    std::vector<ChooserEntry> entries;
    for (const QFileInfo& info : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
        entries.push_back(chooserEntry(info.filePath(), rules));
    std::stable_sort(entries.begin(), entries.end(), [](const ChooserEntry& a, const ChooserEntry& b) {
        const bool aFolder = a.kind == ChooserEntry::Kind::folder;
        const bool bFolder = b.kind == ChooserEntry::Kind::folder;
        if (aFolder != bFolder)
            return aFolder;
        return naturalLess(a.name, b.name);
    });
    return entries;
}

ChooserStep stepForTyped(const QString& text, const QString& folder, const QString& home, const FileChooserRules& rules)
{
    const QString typed = text.trimmed();
    QString path;
    if (typed == QLatin1String("~") || typed.startsWith(QLatin1String("~/")))
        path = home + typed.mid(1);
    else if (QDir::isAbsolutePath(typed))
        path = typed;
    else
        path = folder + QLatin1Char('/') + typed;
    path = QDir::cleanPath(path);
    if (!QFileInfo::exists(path))
        return {ChooserStep::Action::missing, path};
    const ChooserEntry entry = chooserEntry(path, rules);
    // A trailing separator asks to look inside, in every chooser.
    if (entry.kind == ChooserEntry::Kind::folder && typed.endsWith(QLatin1Char('/')))
        return {ChooserStep::Action::open, entry.path};
    // A folder typed into the folder chooser is what the user wants, not a place to look into.
    if (rules.folders && entry.kind == ChooserEntry::Kind::folder)
        return {ChooserStep::Action::choose, entry.path};
    return stepForSelection(&entry, folder, rules);
}

ChooserStep stepForSelection(const ChooserEntry* entry, const QString& folder, const FileChooserRules& rules)
{
    if (!entry) {
        if (rules.folders)
            return {ChooserStep::Action::choose, QDir::cleanPath(folder)};
        return {ChooserStep::Action::missing, QString()};
    }
    switch (entry->kind) {
    case ChooserEntry::Kind::folder:
        return {rules.folders ? ChooserStep::Action::choose : ChooserStep::Action::open, entry->path};
    case ChooserEntry::Kind::item:
        return {ChooserStep::Action::choose, entry->path};
    case ChooserEntry::Kind::unavailable:
        break;
    }
    return {ChooserStep::Action::refused, entry->path};
}

QString displayedFolder(const QString& folder, const QString& home)
{
    const QString clean = QDir::cleanPath(folder);
    const QString homeClean = QDir::cleanPath(home);
    if (clean == homeClean)
        return QStringLiteral("~");
    if (homeClean != QLatin1String("/") && clean.startsWith(homeClean + QLatin1Char('/')))
        return QStringLiteral("~") + clean.mid(homeClean.size());
    return clean;
}
