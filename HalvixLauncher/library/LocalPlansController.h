#pragma once
// The plans page: the widgets around `LocalPlansCore`, which holds every rule. The standalone page shows its
// heading and source bar; the instance embedded in the history page shows only the session's plans.
#include "library/core/LocalPlansCore.h"
#include "shell/LauncherAreas.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class ActionButton;
class PlansTable;
class QPlainTextEdit;
class QScrollArea;
class SelectableLabel;
class WrappingLabel;

class LocalPlansController : public QObject, public LocalPlansArea, private PlansView {
 public:
  LocalPlansController(RunClosure run, bool embedded, QTimeZone zone = QTimeZone::systemTimeZone(),
                       PlansDesktop desktop = {});
  ~LocalPlansController() override;

  QWidget* view() override { return page; }
  void loadPlans(bool reset) override { core->loadPlans(reset); }
  bool loaded() const override { return core->loaded(); }
  bool loading() const override { return core->loading(); }

  void chooseBackup();
  void chooseProject();
  // The pickers behind "选择备份" and "选择项目" (seams for tests): the chosen path, or none when cancelled.
  std::function<std::optional<QString>(QWidget* window)> chooseBackupFile;
  std::function<std::optional<QString>(QWidget* window)> chooseProjectFolder;

  LocalPlansCore& rules() { return *core; }
  // The page's parts, made first if the page was not yet.
  PlansTable* table() { ensureView(); return plansTable; }
  QPlainTextEdit* detailsView() { ensureView(); return details; }
  ActionButton* copyResumeButton() { ensureView(); return copyResume; }
  ActionButton* openTaskButton() { ensureView(); return openTask; }
  ActionButton* openOutputButton() { ensureView(); return openOutput; }
  // The heading and the source bar (hidden when embedded).
  QWidget* headingView() { ensureView(); return heading; }
  QWidget* sourceBar() { ensureView(); return sourceRow; }
  QString listHeaderTitle() const { return listTitle; }

 private:
  void build(QWidget& container);
  void ensureView();
  void pageChanged(const PlansPageState& state) override;
  void listReloaded(const std::vector<QJsonObject>& plans, std::optional<int> selected, bool projectSource) override;
  void fitScrollHeights();

  std::unique_ptr<LocalPlansCore> core;
  QTimeZone zone;
  QPointer<QWidget> page;
  QWidget *heading = nullptr, *sourceRow = nullptr;
  QString listTitle;
  WrappingLabel *sourceLabel = nullptr, *status = nullptr;
  SelectableLabel* selectionLabel = nullptr;
  ActionButton *currentButton = nullptr, *moreButton = nullptr, *moreDetailButton = nullptr;
  ActionButton *copyResume = nullptr, *openTask = nullptr, *openOutput = nullptr;
  PlansTable* plansTable = nullptr;
  QWidget *tableScroll = nullptr, *detailScroll = nullptr;
  QPlainTextEdit* details = nullptr;
  QScrollArea* pageScroll = nullptr;
};
