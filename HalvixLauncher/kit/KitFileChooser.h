#pragma once
// The launcher's file and folder chooser: a sheet on a window with a title, a message line, the places on the
// left, the folder's entries and a field that takes a name or a whole path. Return chooses (or, where files are
// chosen, opens a folder), Ctrl+Down and Ctrl+Up go into and out of folders, Escape cancels. Bundle directories
// of the given extensions are chosen as items, never opened. Built only when it is shown.
#include "kit/core/FileChooserRules.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class ActionButton;
class KitLabel;
class QKeyEvent;
class QLineEdit;
class QListView;
class WrappingLabel;
class ChooserEntryModel;

struct FileChooserOptions {
    // The heading; none when empty (the message then heads the sheet).
    QString title;
    // A line shown under the title; none when empty.
    QString message;
    // The confirming button.
    QString prompt = QStringLiteral("选择");
    FileChooserRules rules;
    // The symbol bundle items show (a generic package by default).
    QString bundleSymbol = QStringLiteral("shippingbox");
    // Where the chooser starts; empty (or not a folder): the user's home folder.
    QString startFolder;
};

class KitFileChooser : public QWidget {
    Q_OBJECT
public:
    static constexpr int chosenResponse = 1;
    static constexpr int cancelledResponse = 0;

    explicit KitFileChooser(const FileChooserOptions& options, QWidget* parent = nullptr);
    ~KitFileChooser() override;

    QString folder() const { return shownFolder; }
    void showFolder(const QString& folder);
    void showEnclosingFolder();
    // Goes into the folder the field names (the selected one or one typed); nothing for a file or a bundle.
    void showNamedFolder();
    const ChooserEntry* selectedEntry() const;
    const std::vector<ChooserEntry>& entries() const;
    // Selects the entry of that name in the folder shown (its name goes into the field).
    bool selectEntry(const QString& name);
    // What the confirming button does now: choose, open a folder or explain why not.
    void confirm();
    void cancel();
    QString chosenPath() const { return chosen; }
    QString errorText() const;

    QLineEdit* field() const { return pathField; }
    QListView* list() const { return entryList; }
    ActionButton* promptButton() const { return prompt; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool fieldKey(QKeyEvent* key);
    void entrySelected();
    void entryActivated(int row);
    void updatePrompt();
    void showError(const QString& text);
    void finish(int response);

    FileChooserOptions options;
    QString home;
    QString shownFolder;
    QString chosen;
    ChooserEntryModel* model;
    QListView* entryList;
    QLineEdit* pathField;
    KitLabel* folderLabel;
    KitLabel* errorLabel;
    ActionButton* upButton;
    ActionButton* prompt;
    std::vector<QPointer<QWidget>> places;
};

// Shows the chooser as a sheet on `window`'s top-level window and returns at once. `done` gets the chosen path
// (absolute, cleaned, links not resolved), or none when the user cancelled; it is not called when the window goes
// away first.
void beginFileChooser(QWidget* window, const FileChooserOptions& options,
                      std::function<void(const std::optional<QString>& path)> done);
// The same, waiting for the answer (none also when the window goes away). Runs a nested event loop.
std::optional<QString> runFileChooser(QWidget* window, const FileChooserOptions& options);
