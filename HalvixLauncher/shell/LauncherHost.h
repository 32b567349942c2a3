#pragma once
// What the launcher's area controllers (pairing, flight home, machine settings, lifecycle, history, plans,
// library) may use of the application delegate. Controllers hold a reference to this interface only; another
// area is reached through its accessor here, never through the delegate's fields.
#include "shell/core/CommandRunner.h"
#include "shell/core/ShellTexts.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

class QSettings;
class QUrl;
class QWidget;
class FlightSidebarView;
class PageHost;
struct LaunchFlavour;
struct SettingsPageControls;
struct ShellStatusViews;
class PairingArea;
class FlightHomeArea;
class MachineSettingsArea;
class LifecycleArea;
class LocalHistoryArea;
class LocalPlansArea;
class MachineLibraryArea;

using CliCompletion =
    std::function<void(std::int32_t status, const std::optional<CliReply>& reply, const QString& code)>;
// The backend entry handed to the history, plans and library controllers; it answers (1, none,
// "APP_UNAVAILABLE") at once once the delegate is gone.
using RunClosure = std::function<void(const QStringList& arguments, CliCompletion completion)>;

class LauncherHost {
 public:
  virtual ~LauncherHost() = default;

  // Runs one backend command; the completion runs once, on the main thread.
  virtual void runCLI(const QStringList& arguments, CliCompletion completion) = 0;
  // The app-wide operation flag (`updating`): while set, no other lifecycle, update, uninstall, capability or
  // browser operation may start.
  virtual bool isOperating() const = 0;
  virtual void setOperating(bool operating) = 0;
  // The backend process of the running app-wide operation, while it runs.
  virtual BackendProcessPtr runningOperationProcess() const { return nullptr; }

  // Recomputes the settings page's status line and hands the readiness checks to the flight home.
  virtual void renderStatusMessage() = 0;
  // The title strip's relay indicator.
  virtual void setRelayState(FlightRelayState state) = 0;

  // The main window (none before the launch built it); sheets and dialogs attach to it.
  virtual QWidget* mainWindow() const = 0;
  // A sheet (dialog or page sheet) is attached to the main window.
  virtual bool sheetAttached() const = 0;
  virtual void showMainWindow() = 0;
  // Stops or resumes answering later starts of the launcher: a new instance this one starts (after a restart or
  // an update) must not hand itself back to it.
  virtual void setReopenListening(bool listening) { (void)listening; }
  virtual PageHost* pageHost() const = 0;
  virtual FlightSidebarView* sidebarView() const = 0;
  // The settings page's controls (none before the launch built them).
  virtual const SettingsPageControls* settingsPage() const = 0;
  // The status views of the background and readiness state and the title strip's account button.
  virtual const ShellStatusViews& statusViews() const = 0;
  // Navigation the areas trigger.
  virtual void openDevice() = 0;
  virtual void openShellSettings() = 0;
  // Shows the tool-result redaction page with the settings item current.
  virtual void showToolPrivacyPage() = 0;
  // The account service's console in the browser (not in the sandbox client).
  virtual void openConsole() = 0;
  // Opens an account-service page in the browser; anything but https on the service's own host is refused.
  virtual bool openAccountPage(const QUrl& url) = 0;
  // Opens an address the caller has already checked in the user's browser; false when none opened.
  virtual bool openBrowser(const QUrl& url) = 0;

  virtual const LaunchFlavour& flavour() const = 0;
  // The launcher's user defaults.
  virtual QSettings& defaults() = 0;

  // The areas.
  virtual PairingArea& pairing() = 0;
  virtual FlightHomeArea& flightHomeArea() = 0;
  virtual MachineSettingsArea& machineSettings() = 0;
  virtual LifecycleArea& lifecycle() = 0;
  // None before the launch built them, and always none in the topology preview.
  virtual LocalHistoryArea* historyController() = 0;
  virtual LocalPlansArea* plansController() = 0;
  virtual MachineLibraryArea* machineLibraryController() = 0;
};
