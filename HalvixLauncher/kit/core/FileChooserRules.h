#pragma once
// What the file chooser shows in a folder and what a choice means: which entries open as folders, which can be
// chosen and which are shown but unavailable, and what a typed name or path leads to. Bundle directories (an
// Xcode project, an application) are items like files: chosen, never opened.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

struct FileChooserRules {
    // Choose folders instead of files.
    bool folders = false;
    // Files that can be chosen, by extension (no dot, any case); empty: every file.
    QStringList fileExtensions;
    // Directories with these extensions are items, not folders.
    QStringList bundleExtensions;

    bool isBundle(const QString& path) const;
};

struct ChooserEntry {
    enum class Kind {
        folder,      // opens when chosen
        item,        // can be chosen
        unavailable, // shown dimmed
    };
    QString name;
    QString path;
    Kind kind = Kind::unavailable;
    bool bundle = false;
    QDateTime modified;
};

// The folder's entries without hidden ones, folders first, then by name as people sort (numbers by value, case
// ignored). Empty for a folder that cannot be read.
std::vector<ChooserEntry> listChooserFolder(const QString& folder, const FileChooserRules& rules);
ChooserEntry chooserEntry(const QString& path, const FileChooserRules& rules);

// What the confirming button (or Return) does with typed text or a selected entry.
struct ChooserStep {
    enum class Action {
        choose,  // `path` is the answer
        open,    // show the folder `path`
        missing, // nothing at `path`
        refused, // `path` exists but cannot be chosen here
    };
    Action action = Action::missing;
    QString path;
};

// Typed text: a name in `folder`, a path from there, an absolute path or one starting at "~" (`home`). A folder
// typed with a trailing separator opens; without one the folder chooser chooses it.
ChooserStep stepForTyped(const QString& text, const QString& folder, const QString& home, const FileChooserRules& rules);
// A selected entry, or none (`entry` null): in the folder chooser, no selection chooses the folder shown.
ChooserStep stepForSelection(const ChooserEntry* entry, const QString& folder, const FileChooserRules& rules);

// The folder as the chooser names it: "~" for the home folder and what lies under it.
QString displayedFolder(const QString& folder, const QString& home);
