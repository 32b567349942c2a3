#pragma once
// The Skills and MCP page's state and rules without widgets: the registered list and the paged scan under a
// read epoch with a 15-second limit per read, the optional chosen folder and its merge, the grouped rows with
// expansion and checked candidates, the buttons, and the changes (add, inspect, remove, the batch of checked
// candidates). It reaches the backend through `run`, time through `after`, and its widgets through
// `MachineLibraryView`, which a fake can record.
#include "library/core/BackendRun.h"
#include "library/core/MachineLibraryRules.h"

#include <QJsonObject>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct MachineLibraryPageState {
  QString title = QStringLiteral("Skills");
  QString tableAccessibleName = QStringLiteral("Skills 列表");
  QString status = QStringLiteral("正在读取…");
  bool addSkillShown = true;
  bool addMcpShown = true;
  bool scanEnabled = true;  // also the folder scan and the two add buttons
  QString addSelectedLabel = QStringLiteral("添加已勾选");
  bool addSelectedEnabled = false;
  bool removeEnabled = false;

  bool operator==(const MachineLibraryPageState&) const = default;
};

// What a heading row's cell shows.
struct LibraryHeadingCell {
  QString title, tooltip, accessibleLabel, checkboxLabel;
  Qt::CheckState check = Qt::Unchecked;
  bool checkEnabled = false;
  bool expanded = false;
  int level = 0;
};

// What an entry row's cell shows.
struct LibraryEntryCell {
  QString title, detail, checkboxLabel;
  bool good = false;
  bool checked = false;
  bool checkEnabled = false;
  int level = 0;
};

class MachineLibraryView {
 public:
  virtual ~MachineLibraryView() = default;
  virtual void pageChanged(const MachineLibraryPageState& state) = 0;
  // The rows changed (cells are read back through the core); `clearSelection` deselects every row.
  virtual void rowsReloaded(bool clearSelection) = 0;
  // Offers the addable servers ("name · transport"); `chosen` gets the picked index, or none when cancelled.
  virtual void pickServer(const QStringList& titles, std::function<void(std::optional<int>)> chosen) = 0;
};

class MachineLibraryCore {
 public:
  using After = std::function<void(int ms, std::function<void()> work)>;
  static constexpr int readLimitMs = 15000;

  MachineLibraryCore(BackendRun run, After after);
  ~MachineLibraryCore();
  MachineLibraryCore(const MachineLibraryCore&) = delete;
  MachineLibraryCore& operator=(const MachineLibraryCore&) = delete;

  void attach(MachineLibraryView* view);

  void activate(const QString& kind);
  void refresh(const std::optional<QString>& message);
  void scanCommon();
  void scanFolderChosen(const QString& path);
  void showEntries(const std::optional<QString>& message, const std::optional<QJsonObject>& skipped);

  // Rows and selection.
  const library::Entries& entries() const { return entries_; }
  bool isHeading(int row) const;
  // A row's indentation level (0 for a platform heading), read without building its cell.
  int rowLevel(int row) const;
  bool canSelectRow(int row) const { return row >= 0 && size_t(row) < entries_.size() && !isHeading(row); }
  void selectRow(std::optional<int> row);
  std::optional<int> selectedRow() const { return selectedRow_; }
  void toggleGroup(int row);
  void toggleGroupSelection(int row);
  // The entry checkbox was clicked to `on`; answers the state it must show (it snaps back while busy).
  bool toggleCandidate(int row, bool on);
  LibraryHeadingCell headingCell(int row) const;
  LibraryEntryCell entryCell(int row) const;
  library::Entries selectedCandidates() const;

  // Changes.
  void change(const QString& action, const std::optional<QString>& file, const std::optional<QString>& name);
  void addSkillChosen(const QString& folder) { change(QStringLiteral("add-skill"), folder, std::nullopt); }
  void inspectMcp(const QString& file);
  void removeSelected();
  void addSelected();

  const MachineLibraryPageState& page() const { return page_; }
  QString kind() const { return kind_; }
  bool busy() const { return busy_; }
  const library::Entries& registered() const { return registered_; }
  const library::Entries& scanned() const { return scanned_; }
  const QSet<QString>& checkedItems() const { return checkedItems_; }
  const QSet<QString>& expandedGroups() const { return expandedGroups_; }
  bool registryAvailable() const { return registryAvailable_; }
  std::optional<QString> scanPath() const { return scanPath_; }

 private:
  struct ScanResult {
    library::Entries entries;
    QJsonObject skipped;
    std::optional<QString> message;
  };
  struct Batch;

  void read(const QStringList& arguments, std::function<void(MachineLibraryCore&)> onTimeout,
            std::function<void(MachineLibraryCore&, std::int32_t, const std::optional<QJsonObject>&, const QString&)>
                completion);
  void performScan(const std::optional<QString>& message);
  void readScan(const std::optional<QString>& path, std::function<void(MachineLibraryCore&, ScanResult)> completion);
  void nextScanPage(std::shared_ptr<ScanResult> accumulated, const std::optional<QString>& path, std::int64_t offset,
                    std::function<void(MachineLibraryCore&, ScanResult)> completion);
  void startScan();
  void renderRows();
  void updateControls();
  void addNext(std::shared_ptr<Batch> batch);
  void publish();

  BackendRun run_;
  After after_;
  MachineLibraryView* view_ = nullptr;
  // Replies and time limits hold this weakly: once the page is gone they do nothing.
  std::shared_ptr<MachineLibraryCore*> alive_;

  MachineLibraryPageState page_;
  library::Entries entries_;
  library::Groups groups_;
  QSet<QString> expandedGroups_;
  QString kind_ = QStringLiteral("skill");
  library::Entries registered_;
  bool registryAvailable_ = false;
  library::Entries scanned_;
  QSet<QString> checkedItems_;
  bool hasScanned_ = false;
  std::optional<QString> scanPath_;
  bool busy_ = false;
  std::int64_t readEpoch_ = 0;
  std::optional<int> selectedRow_;
};
