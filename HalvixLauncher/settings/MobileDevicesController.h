#pragma once
// The Xcode, iOS simulator and Android emulator rows of the settings page: the inventory read and its
// rendering, the status-view switches kept in the user defaults, the Xcode and device dialogs, device wake and
// the Xcode project authorisation. Wake tools run off the main thread through the seams; nothing here blocks.
#include "settings/core/DeviceWakeRules.h"
#include "settings/core/MobileStatusReader.h"
#include "shell/LauncherHost.h"

#include <QObject>
#include <QSet>

#include <functional>
#include <memory>

// What the rows reach outside the launcher; tests replace each.
struct MobileDeviceSeams {
  // None: the permission section's scheduler.
  std::shared_ptr<CheckScheduler> scheduler;
  std::function<double()> now = monotonicSeconds;
  QString xcrunPath = QStringLiteral("/usr/bin/xcrun");
  // Blocks until the tool exited; true for status 0.
  std::function<bool(const QString& executable, const QStringList& arguments)> runTool;
  std::function<bool(const QString& path)> toolIsSafe = safeToolFile;
  // Opens an application folder through the workspace; false when it failed.
  std::function<bool(const QString& path)> openApplication;
  std::function<std::optional<QString>(const QString& bundleIdentifier)> applicationPath;
  // Asks for an Xcode project on the window; the answer is none when the user cancelled.
  std::function<void(QWidget* window, std::function<void(const std::optional<QString>& path)>)> chooseProject;
  // The private folder the authorisation's request folders go in, none when it cannot be used.
  std::function<std::optional<QString>()> requestFolderBase;

  // The running launcher's: fork and exec, the platform's workspace, the kit's file chooser, the user's private
  // temporary directory.
  static MobileDeviceSeams standard();
};

class MobileDevicesController : public QObject {
  Q_OBJECT

 public:
  MobileDevicesController(LauncherHost& host, MobileDeviceSeams seams, CheckScheduler& fallbackScheduler,
                          std::function<void(const QString&)> setActionStatus);

  void refreshMobileStatus(bool force) { reader->refresh(force); }
  void recheckMobileStatus() { reader->refresh(true); }
  void showMobileStatus();
  void showXcodePermission();
  void toggleMobileViewer(int tag);

  void showXcodeDetails();
  void showSimulatorDetails(const QString& key);
  void requestXcodePermission();
  void openSelectedXcode(bool simulator);
  void wakeIOS(const QJsonObject& device);
  void wakeAndroid(const QString& avd);

  MobileStatusReader& status() { return *reader; }
  bool requestingXcodePermission = false, xcodePermissionRequested = false;
  QSet<QString> mobileWakeInProgress;
  QMap<QString, bool> mobileViewerEnabled;

 private:
  void runMobileWake(const QString& key, const QString& executable, const QStringList& arguments,
                     std::function<void(bool)> completion);
  void setHint(const QString& text);
  MobileRenderInputs inputs() const;

  LauncherHost& host;
  MobileDeviceSeams seams;
  CheckScheduler& scheduler;
  std::function<void(const QString&)> setActionStatus;
  std::unique_ptr<MobileStatusReader> reader;
  QMap<QString, int> wakeGeneration;
};
