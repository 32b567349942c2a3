#pragma once
// The Skills and MCP page: the widgets around `MachineLibraryCore`, which holds every rule: the heading, the
// grouped list with its check boxes, the status line and the button bar, the file pickers and the MCP server
// picker sheet.
#include "library/core/MachineLibraryCore.h"
#include "shell/LauncherAreas.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QComboBox>

class ActionButton;
class KitLabel;
class LibraryList;
class WrappingLabel;

class MachineLibraryController : public QObject, public MachineLibraryArea, private MachineLibraryView {
 public:
  // `after` runs work on the main thread later (the 15-second read limits); a single-shot timer by default.
  explicit MachineLibraryController(RunClosure run, MachineLibraryCore::After after = {});
  ~MachineLibraryController() override;

  QWidget* view() override { return page; }
  void activate(const QString& kind) override { core->activate(kind); }

  void scanFolder();
  void addSkill();
  void addMcp();
  // The pickers (seams for tests): the chosen path, or none when cancelled.
  std::function<std::optional<QString>(QWidget* window)> chooseScanFolder;
  std::function<std::optional<QString>(QWidget* window)> chooseSkillFolder;
  std::function<std::optional<QString>(QWidget* window)> chooseMcpFile;

  MachineLibraryCore& rules() { return *core; }
  // The grouped list of headings and entries.
  LibraryList* list() const { return listView; }
  // The server picker while its sheet is shown.
  QComboBox* serverPicker() const { return picker; }
  KitLabel* title() const { return titleLabel; }
  ActionButton* addSelectedButton() const { return addSelected; }
  ActionButton* removeButton() const { return remove; }

 private:
  void build();
  bool inWindow() const;
  // Runs the chooser on the page's window (nothing without one) and passes on what it chose.
  void withPicked(const std::function<std::optional<QString>(QWidget*)>& chooser,
                  const std::function<void(const QString&)>& use);
  void pageChanged(const MachineLibraryPageState& state) override;
  void rowsReloaded(bool clearSelection) override;
  void pickServer(const QStringList& titles, std::function<void(std::optional<int>)> chosen) override;

  std::unique_ptr<MachineLibraryCore> core;
  QPointer<QWidget> page;
  KitLabel* titleLabel = nullptr;
  WrappingLabel* status = nullptr;
  ActionButton *scanButton = nullptr, *scanFolderButton = nullptr, *addSkillButton = nullptr, *addMcpButton = nullptr;
  ActionButton *addSelected = nullptr, *remove = nullptr;
  LibraryList* listView = nullptr;
  QPointer<QComboBox> picker;
};
