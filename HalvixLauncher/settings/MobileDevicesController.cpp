#include "settings/MobileDevicesController.h"

#include "kit/ConnectionStatusRow.h"
#include "kit/Dialog.h"
#include "kit/PermissionRow.h"
#include "kit/PlainToolTip.h"
#include "kit/WrappingLabel.h"
#include "kit/core/Palette.h"
#include "settings/core/WakeTool.h"
#include "shell/LauncherAreas.h"
#include "shell/SettingsPage.h"

#include "platform/platform.hpp"
#include "platform/private_files.hpp"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QSettings>

MobileDeviceSeams MobileDeviceSeams::standard() {
  MobileDeviceSeams seams;
  seams.runTool = runWakeTool;
  seams.openApplication = [](const QString& path) {
    return plat::current().workspace().open_application(path.toStdString());
  };
  seams.applicationPath = [](const QString& identifier) -> std::optional<QString> {
    const auto path = plat::current().workspace().application_path(identifier.toStdString());
    if (!path) return std::nullopt;
    return QString::fromStdString(*path);
  };
  seams.chooseProject = [](QWidget* window, std::function<void(const std::optional<QString>&)> done) {
    auto* panel = new QFileDialog(window, QStringLiteral("选择要授权的 Xcode 项目"));
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::WindowModal);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setLabelText(QFileDialog::Accept, QStringLiteral("请求授权"));
    panel->setNameFilter(QStringLiteral("Xcode 项目 (*.xcodeproj *.xcworkspace)"));
    panel->setToolTip(QStringLiteral("Xcode 可能会询问是否允许此代理及所选项目目录。请在 Xcode 中确认。"));
    auto answered = std::make_shared<bool>(false);
    QObject::connect(panel, &QFileDialog::fileSelected, panel, [done, answered](const QString& path) {
      *answered = true;
      done(path);
    });
    QObject::connect(panel, &QDialog::finished, panel, [done, answered](int) {
      if (!*answered) done(std::nullopt);
    });
    panel->open();
  };
  seams.requestFolderBase = []() -> std::optional<QString> {
    const std::string directory = plat::user_temporary_directory();
    if (!plat::ensure_private_directory(directory).ok()) return std::nullopt;
    return QString::fromStdString(directory);
  };
  return seams;
}

MobileDevicesController::MobileDevicesController(LauncherHost& host, MobileDeviceSeams seams,
                                                 CheckScheduler& fallbackScheduler,
                                                 std::function<void(const QString&)> setActionStatus)
    : host(host),
      seams(std::move(seams)),
      scheduler(this->seams.scheduler ? *this->seams.scheduler : fallbackScheduler),
      setActionStatus(std::move(setActionStatus)) {
  for (const QString& key : mobileItemKeys()) {
    const QString defaultsKey = QStringLiteral("mobileViewer.") + key;
    mobileViewerEnabled[key] = host.defaults().contains(defaultsKey) ? host.defaults().value(defaultsKey).toBool() : true;
  }
  MobileStatusReaderView view;
  view.run = [&host](const QStringList& arguments, auto completion) { host.runCLI(arguments, std::move(completion)); };
  view.pageBuilt = [&host] {
    const SettingsPageControls* page = host.settingsPage();
    return page && page->iosSimulatorButton;
  };
  view.updating = [&host] { return host.isOperating(); };
  view.show = [this] { showMobileStatus(); };
  view.now = this->seams.now;
  reader = std::make_unique<MobileStatusReader>(scheduler, std::move(view));
}

MobileRenderInputs MobileDevicesController::inputs() const {
  MobileRenderInputs in;
  in.status = reader->mobileStatus;
  in.viewerEnabled = mobileViewerEnabled;
  in.checking = reader->checking;
  in.checkTimedOut = reader->checkTimedOut;
  in.requestingXcodePermission = requestingXcodePermission;
  in.xcodePermissionRequested = xcodePermissionRequested;
  in.pairingAccountState = host.pairing().pairingAccountState();
  return in;
}

namespace {

void applyRow(PermissionRow* row, const QString& status, bool confirmed, const QString& help, const QString& label) {
  row->setStatus(status, confirmed);
  setPlainToolTip(row, help);
  row->setAccessibleDescription(help);
  row->setAccessibleName(label);
}

}  // namespace

void MobileDevicesController::showMobileStatus() {
  const SettingsPageControls* page = host.settingsPage();
  if (!page || !page->iosSimulatorButton || !page->androidSimulatorButton || !page->mobileStatusHint) return;
  const MobileRenderInputs in = inputs();
  const MobileRowLook ios = iosRowLook(in);
  applyRow(page->iosSimulatorButton, ios.status, ios.confirmed, ios.toolTip, ios.accessibilityLabel);
  const MobileRowLook android = androidRowLook(in);
  applyRow(page->androidSimulatorButton, android.status, android.confirmed, android.toolTip, android.accessibilityLabel);
  page->mobileStatusHint->setText(mobileHint(in));
  for (const QString& key : mobileItemKeys()) {
    ConnectionStatusRow* row = page->mobileToggles.value(key);
    if (!row) continue;
    const bool viewing = mobileViewerEnabled.value(key);
    row->setViewing(viewing);
    const bool free = !host.isOperating() && !mobileWakeInProgress.contains(key);
    row->toggle()->setEnabled(free);
    // The Xcode row's own availability also follows a running authorisation.
    const bool detailsFree = free && viewing && (key != QLatin1String("xcode") || !requestingXcodePermission);
    row->details()->setEnabled(detailsFree);
  }
  showXcodePermission();
  if (page->status) host.renderStatusMessage();
}

void MobileDevicesController::showXcodePermission() {
  const SettingsPageControls* page = host.settingsPage();
  if (!page || !page->xcodePermissionButton) return;
  const XcodeRowLook look = xcodeRowLook(inputs());
  page->xcodePermissionButton->setStatus(look.status, false);
  page->xcodePermissionButton->setAccessibleDescription(look.accessibilityHelp);
  page->xcodePermissionButton->setAccessibleName(look.accessibilityLabel);
  page->xcodePermissionButton->setToolTip(kXcodeRowToolTip);
}

void MobileDevicesController::toggleMobileViewer(int tag) {
  if (tag < 0 || tag >= mobileItemKeys().size()) return;
  const QString key = mobileItemKeys()[tag];
  const bool on = !mobileViewerEnabled.value(key);
  mobileViewerEnabled[key] = on;
  host.defaults().setValue(QStringLiteral("mobileViewer.") + key, on);
  showMobileStatus();
  if (on) reader->refresh(false);
}

void MobileDevicesController::setHint(const QString& text) {
  if (const SettingsPageControls* page = host.settingsPage(); page && page->mobileStatusHint)
    page->mobileStatusHint->setText(text);
}

// ---- Dialogs ------------------------------------------------------------------------------------------------

void MobileDevicesController::showXcodeDetails() {
  if (!mobileViewerEnabled.value(QStringLiteral("xcode")) || host.sheetAttached() || !host.mainWindow()) return;
  reader->refresh(false);
  const AlertSpec alert{QStringLiteral("hammer"),
                        Palette::signal,
                        QStringLiteral("Xcode 状态"),
                        xcodeDialogMessage(reader->mobileStatus),
                        {{QStringLiteral("唤醒 Xcode"), ActionButtonKind::primary, QKeySequence(Qt::Key_Return)},
                         {QStringLiteral("选择项目并请求授权"), ActionButtonKind::secondary, {}},
                         {QStringLiteral("完成"), ActionButtonKind::secondary, QKeySequence(Qt::Key_Escape)}},
                        nullptr};
  presentAlert(host.mainWindow(), alert, [self = QPointer<MobileDevicesController>(this)](int index) {
                        if (!self) return;
                        if (index == 0) self->openSelectedXcode(false);
                        if (index == 1) self->requestXcodePermission();
                      });
}

void MobileDevicesController::showSimulatorDetails(const QString& key) {
  if (!mobileViewerEnabled.value(key) || host.sheetAttached() || !host.mainWindow()) return;
  reader->refresh(false);
  const DeviceDialog dialog = deviceDialog(key, reader->mobileStatus);
  // The lists the items were made from: the choice wakes what the user saw.
  const MobileStatus inventory = reader->mobileStatus.value_or(MobileStatus{});
  const QList<QJsonObject> devices = inventory.devices();
  const QStringList avds = inventory.avds().value_or(QStringList{});
  const bool withDevices = !dialog.items.isEmpty();
  auto selected = std::make_shared<int>(0);
  QComboBox* popUp = nullptr;
  std::vector<AlertButton> buttons;
  if (withDevices) {
    popUp = new QComboBox;
    popUp->setObjectName(QStringLiteral("devicePopUp"));
    popUp->setFixedSize(400, 28);
    // The sheet's backdrop is dark in both appearances.
    popUp->setStyleSheet(QStringLiteral(
        "QComboBox { color: white; background: rgba(255, 255, 255, 20); border: 1px solid rgba(255, 255, 255, 46);"
        " border-radius: 6px; padding: 0 8px; }"
        "QComboBox QAbstractItemView { color: white; background: #1c2126; selection-background-color: #01786c; }"));
    popUp->addItem(kChooseDeviceItem);
    popUp->addItems(dialog.items);
    connect(popUp, &QComboBox::currentIndexChanged, popUp, [selected](int index) { *selected = index; });
    buttons.push_back({QStringLiteral("唤醒所选设备"), ActionButtonKind::primary, QKeySequence(Qt::Key_Return)});
  }
  buttons.push_back({QStringLiteral("完成"), withDevices ? ActionButtonKind::secondary : ActionButtonKind::primary,
                     withDevices ? QKeySequence(Qt::Key_Escape) : QKeySequence(Qt::Key_Return)});
  const AlertSpec alert{key == QLatin1String("ios") ? QStringLiteral("iphone") : QStringLiteral("smartphone"),
                        Palette::signal, dialog.title, dialog.message, std::move(buttons), popUp};
  presentAlert(host.mainWindow(), alert,
                      [self = QPointer<MobileDevicesController>(this), key, withDevices, selected, devices, avds](int index) {
                        if (!self || !withDevices || index != 0) return;
                        const int entry = *selected - 1;
                        if (entry < 0) {
                          self->setHint(wake_text::chooseDevice);
                        } else if (key == QLatin1String("ios")) {
                          if (entry < devices.size()) self->wakeIOS(devices[entry]);
                        } else if (entry < avds.size()) {
                          self->wakeAndroid(avds[entry]);
                        }
                      });
}

// ---- Xcode --------------------------------------------------------------------------------------------------

void MobileDevicesController::requestXcodePermission() {
  if (host.isOperating() || requestingXcodePermission || host.sheetAttached() || !host.mainWindow()) return;
  seams.chooseProject(host.mainWindow(), [self = QPointer<MobileDevicesController>(this)](const std::optional<QString>& chosen) {
    if (!self || !chosen || chosen->isEmpty()) return;
    const QFileInfo file(*chosen);
    const QString project = file.canonicalFilePath().isEmpty() ? QDir::cleanPath(file.absoluteFilePath())
                                                               : file.canonicalFilePath();
    const std::optional<QString> base = self->seams.requestFolderBase();
    const std::optional<QString> folder = base ? makeXcodeRequestFolder(*base) : std::nullopt;
    if (!folder) {
      self->setActionStatus(xcode_text::folderFailed);
      return;
    }
    self->requestingXcodePermission = true;
    LauncherHost& host = self->host;
    if (const SettingsPageControls* page = host.settingsPage(); page && page->xcodePermissionButton)
      page->xcodePermissionButton->setEnabled(false);
    self->showXcodePermission();
    self->setActionStatus(xcode_text::requesting);
    host.runCLI(xcodeAuthoriseArguments(project, *folder),
                [self](std::int32_t status, const std::optional<CliReply>&, const QString&) {
                  if (!self) return;
                  self->requestingXcodePermission = false;
                  self->xcodePermissionRequested = status == 0;
                  if (const SettingsPageControls* page = self->host.settingsPage(); page && page->xcodePermissionButton)
                    page->xcodePermissionButton->setEnabled(!self->host.isOperating());
                  self->showXcodePermission();
                  const QString message = status == 0 ? xcode_text::answered : xcode_text::unconfirmed;
                  self->setActionStatus(message);
                  self->setHint(message);
                });
  });
}

void MobileDevicesController::openSelectedXcode(bool simulator) {
  const std::optional<QJsonObject> ios = reader->mobileStatus ? reader->mobileStatus->ios : std::nullopt;
  const std::optional<QStringList> candidates = xcodeApplicationCandidates(ios, simulator);
  if (!candidates) {
    setHint(wake_text::xcodeMissing);
    return;
  }
  for (const QString& candidate : *candidates) {
    if (!QFileInfo(candidate).isDir()) continue;
    if (!seams.openApplication(candidate)) setHint(wake_text::openFailed);
    return;
  }
  setHint(simulator ? wake_text::simulatorMissing : wake_text::xcodeAppMissing);
}

// ---- Wake ---------------------------------------------------------------------------------------------------

void MobileDevicesController::wakeIOS(const QJsonObject& device) {
  const WakeDecision decision = iosWake(device, seams.xcrunPath);
  switch (decision.kind) {
    case WakeDecision::Kind::openSimulator: openSelectedXcode(true); return;
    case WakeDecision::Kind::runTool:
      runMobileWake(QStringLiteral("ios"), decision.executable, decision.arguments,
                    [self = QPointer<MobileDevicesController>(this)](bool woken) {
                      if (self && woken) self->openSelectedXcode(true);
                    });
      return;
    default: setHint(decision.hint); return;
  }
}

void MobileDevicesController::wakeAndroid(const QString& avd) {
  const std::optional<QJsonObject> android = reader->mobileStatus ? reader->mobileStatus->android : std::nullopt;
  const WakeDecision decision = androidWake(android, avd, seams.toolIsSafe);
  switch (decision.kind) {
    case WakeDecision::Kind::runTool:
      runMobileWake(QStringLiteral("android"), decision.executable, decision.arguments, [](bool) {});
      return;
    case WakeDecision::Kind::openAndroidStudio:
      setHint(decision.hint);
      if (const auto studio = seams.applicationPath(kAndroidStudioBundleIdentifier)) seams.openApplication(*studio);
      return;
    default: setHint(decision.hint); return;
  }
}

void MobileDevicesController::runMobileWake(const QString& key, const QString& executable, const QStringList& arguments,
                                            std::function<void(bool)> completion) {
  if (mobileWakeInProgress.contains(key)) return;
  mobileWakeInProgress.insert(key);
  const int generation = ++wakeGeneration[key];
  showMobileStatus();
  setHint(wake_text::waking);
  const QPointer<MobileDevicesController> self(this);
  scheduler.after(60.0, [self, key, generation] {
    if (self && self->mobileWakeInProgress.contains(key) && self->wakeGeneration.value(key) == generation)
      self->setHint(wake_text::stillWaking);
  });
  auto runTool = seams.runTool;
  scheduler.background([self, key, executable, arguments, runTool, completion = std::move(completion)]() {
    const bool woken = runTool(executable, arguments);
    return std::function<void()>([self, key, woken, completion] {
      if (!self) return;
      self->mobileWakeInProgress.remove(key);
      self->reader->refresh(true);
      self->setHint(woken ? wake_text::woken : wake_text::notConfirmed);
      completion(woken);
    });
  });
}
