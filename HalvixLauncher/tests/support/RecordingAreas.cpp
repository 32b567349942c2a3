#include "support/RecordingAreas.h"

#include <QSettings>

namespace testing_support {

std::vector<std::string> AreaRecord::only(const std::vector<std::string>& names) const {
  std::vector<std::string> kept;
  for (const std::string& call : calls) {
    if (std::find(names.begin(), names.end(), call) != names.end()) kept.push_back(call);
  }
  return kept;
}

namespace {

using Record = std::shared_ptr<AreaRecord>;

class RecordingPairing : public PlaceholderPairing {
 public:
  explicit RecordingPairing(Record record) : record(std::move(record)) {}
  QWidget* makePairingView(QWidget* parent) override {
    QWidget* card = PlaceholderPairing::makePairingView(parent);
    card->setVisible(record->pairingCardShown);
    return card;
  }
  void showPairingPreview(const QString& code, const QString& countdown, const QString& status) override {
    record->calls.push_back("showPairingPreview");
    PlaceholderPairing::showPairingPreview(code, countdown, status);
  }
  void adoptCoordinator() override { record->calls.push_back("adoptCoordinator"); }
  void refreshPairingAccount() override { record->calls.push_back("refreshPairingAccount"); }
  void requirePairing(const QString& reason) override {
    record->calls.push_back("requirePairing:" + reason.toStdString());
  }
  QString pairingAccountState() const override { return record->pairingAccountState; }
  void showPairingAccountMenu() override { record->calls.push_back("showPairingAccountMenu"); }
  void createPairingCode() override { record->calls.push_back("createPairingCode"); }
  void logoutAccount() override { record->calls.push_back("logoutAccount"); }

 private:
  Record record;
};

class RecordingFlightHome : public PlaceholderFlightHome {
 public:
  explicit RecordingFlightHome(Record record) : record(std::move(record)) {}
  QWidget* makeFlightHome(QWidget* parent) override {
    record->calls.push_back("makeFlightHome");
    return PlaceholderFlightHome::makeFlightHome(parent);
  }
  void update(const ReadinessChecks& checks) override { record->readinessUpdates.push_back(checks); }

 private:
  Record record;
};

class RecordingSettings : public PlaceholderMachineSettings {
 public:
  RecordingSettings(LauncherHost& host, Record record) : PlaceholderMachineSettings(host), record(std::move(record)) {}
  void showPermissions(const std::optional<QJsonObject>& document, bool pending) override {
    record->calls.push_back(pending ? "showPermissions:pending" : "showPermissions");
    PlaceholderMachineSettings::showPermissions(document, pending);
  }
  StatusLineInputs statusLineInputs() const override { return record->statusInputs; }
  void refreshMobileStatus(bool force) override { record->calls.push_back(force ? "refreshMobileStatus:force" : "refreshMobileStatus"); }
  void refreshBrowserStatus() override { record->calls.push_back("refreshBrowserStatus"); }
  void refreshToolPrivacy() override { record->calls.push_back("refreshToolPrivacy"); }
  void refreshDocuments(bool userInitiated) override {
    record->calls.push_back(userInitiated ? "refreshDocuments:user" : "refreshDocuments");
  }
  void refreshDesktopPermissions() override { record->calls.push_back("refreshDesktopPermissions"); }
  void prepareChromeExtensionHost() override { record->calls.push_back("prepareChromeExtensionHost"); }
  void startChromeExtensionStatusMonitoring() override { record->calls.push_back("startChromeExtensionStatusMonitoring"); }
  void refreshChromeExtensionStatus() override { record->calls.push_back("refreshChromeExtensionStatus"); }
  std::optional<bool> chromeExtensionPrepared() const override { return record->chromeExtensionPrepared; }
  void waitForChromeExtensionConnection() override { record->calls.push_back("waitForChromeExtensionConnection"); }
  void stopPermissionMonitor() override { record->calls.push_back("stopPermissionMonitor"); }
  void workspaceAppActivated(const QString& bundleIdentifier) override {
    record->calls.push_back("workspaceAppActivated:" + bundleIdentifier.toStdString());
  }
  void recheckPermissions() override { record->calls.push_back("recheckPermissions"); }
  void togglePermission(int tag) override { record->calls.push_back("togglePermission:" + std::to_string(tag)); }
  void toggleMobileViewer(int tag) override { record->calls.push_back("toggleMobileViewer:" + std::to_string(tag)); }

 private:
  Record record;
};

class RecordingLifecycle : public LifecycleArea {
 public:
  explicit RecordingLifecycle(Record record) : record(std::move(record)) {}
  void refreshBackgroundState() override { record->calls.push_back("refreshBackgroundState"); }
  void restartConnection() override { record->calls.push_back("restartConnection"); }
  void checkForUpdates() override { record->calls.push_back("checkForUpdates"); }
  void requestTermination() override { record->calls.push_back("requestTermination"); }
  void uninstallConnection() override { record->calls.push_back("uninstallConnection"); }
  bool windowShouldClose() override {
    record->calls.push_back("windowShouldClose");
    return true;
  }

 private:
  Record record;
};

class RecordingHistory : public PlaceholderHistory {
 public:
  explicit RecordingHistory(Record record) : record(std::move(record)) {}
  void loadSessions(bool reset) override { record->calls.push_back(reset ? "loadSessions:reset" : "loadSessions"); }
  bool sessionLoading() const override { return record->sessionLoading; }
  bool sessionsLoaded() const override { return record->sessionsLoaded; }
  void setHistoryVisible(bool visible) override {
    record->historyVisible = visible;
    LocalHistoryArea::setHistoryVisible(visible);
  }
  void selectCurrentTree() override { record->calls.push_back("selectCurrentTree"); }
  void updateTopology(const FlightTopologySnapshot&) override { record->calls.push_back("updateTopology"); }
  void clearTopologyContext() override { record->calls.push_back("clearTopologyContext"); }
  void switchHistory(const std::optional<QString>& configPath) override {
    record->calls.push_back("switchHistory");
    record->historyConfigPath = configPath;
  }
  std::optional<QString> historyConfigPath() const override { return record->historyConfigPath; }

 private:
  Record record;
};

class RecordingPlans : public PlaceholderPlans {
 public:
  explicit RecordingPlans(Record record) : record(std::move(record)) {}
  void loadPlans(bool reset) override { record->calls.push_back(reset ? "loadPlans:reset" : "loadPlans"); }
  bool loaded() const override { return record->plansLoaded; }
  bool loading() const override { return record->plansLoading; }

 private:
  Record record;
};

class RecordingLibrary : public PlaceholderMachineLibrary {
 public:
  explicit RecordingLibrary(Record record) : record(std::move(record)) {}
  void activate(const QString& kind) override {
    record->activatedKinds.push_back(kind);
    PlaceholderMachineLibrary::activate(kind);
  }

 private:
  Record record;
};

}  // namespace

LauncherAreaFactory recordingAreas(std::shared_ptr<AreaRecord> record) {
  LauncherAreaFactory factory;
  factory.pairing = [record](LauncherHost&) { return std::make_unique<RecordingPairing>(record); };
  factory.flightHome = [record](LauncherHost&) { return std::make_unique<RecordingFlightHome>(record); };
  factory.machineSettings = [record](LauncherHost& host) { return std::make_unique<RecordingSettings>(host, record); };
  factory.lifecycle = [record](LauncherHost&) { return std::make_unique<RecordingLifecycle>(record); };
  factory.history = [record](RunClosure, std::function<void()>, std::function<void()>) {
    record->calls.push_back("makeHistoryController");
    return std::make_unique<RecordingHistory>(record);
  };
  factory.plans = [record](RunClosure, bool embedded) {
    record->calls.push_back(embedded ? "makePlansController:embedded" : "makePlansController");
    return std::make_unique<RecordingPlans>(record);
  };
  factory.machineLibrary = [record](RunClosure) {
    record->calls.push_back("makeMachineLibraryController");
    return std::make_unique<RecordingLibrary>(record);
  };
  return factory;
}

LauncherEnvironment LauncherRig::environment(LaunchFlavour flavour, std::optional<QRectF> screen) {
  LauncherEnvironment env;
  env.flavour = std::move(flavour);
  env.areas = recordingAreas(record);
  env.visibleScreenFrame = [screen] { return screen; };
  env.defaults = defaults;
  env.openUrl = [this](const QUrl& url) {
    opened.push_back(url);
    return true;
  };
  return env;
}

LauncherRig::LauncherRig(LaunchFlavour flavour, std::optional<QRectF> screen)
    : defaults(std::make_shared<QSettings>(scratch.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat)),
      launcher(std::make_unique<HalvixLauncher>(environment(std::move(flavour), screen))) {}

LaunchFlavour sandboxFlavour(const QList<QPair<QString, QString>>& variables) {
  LaunchFlavour flavour;
  flavour.sandboxClient = true;
  for (const auto& [name, value] : variables) flavour.environment.insert(name, value);
  return flavour;
}

}  // namespace testing_support
