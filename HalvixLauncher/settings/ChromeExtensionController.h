#pragma once
// The Google Chrome row of the machine page: the extension connection (registration, status, install wait and
// compatibility check) drawn on the row, and what the user does with it: the install help (Chrome's extensions
// page, the prepared extension folder and the install guide), the details alert with its recheck, switching
// off the old Chrome configuration, re-registration and the Files and Folders pane.
#include "settings/BrowserConnectionsController.h"
#include "settings/ChromeExtensionInstallGuide.h"
#include "settings/core/ChromeExtensionConnection.h"

#include <QObject>
#include <QPointer>

#include <memory>

class LauncherHost;
class PermissionsController;

class ChromeExtensionController : public QObject {
  Q_OBJECT

 public:
  ChromeExtensionController(LauncherHost& host, PermissionsController& permissions, BrowserSeams& seams,
                            BrowserConnectionsController& browsers);
  ~ChromeExtensionController() override;

  ChromeExtensionConnection& connection() { return *extension; }
  void showChromeExtensionStatus();

  void showChromeExtensionHelp();
  void showChromeExtensionDetails();
  void openChromeExtensions();
  void reprepareChromeExtension() { extension->prepareChromeExtensionHost(); }
  void openChromeExtensionPrivacy();

  bool preparingChromeInstall = false;
  ChromeExtensionInstallGuide* chromeExtensionInstallGuide() const { return guide; }

 private:
  void dropGuide();
  void installFolderPrepared(std::int32_t status, const std::optional<CliReply>& reply);
  void bringMainWindowForward();
  void setHint(const QString& text);

  LauncherHost& host;
  PermissionsController& permissions;
  BrowserSeams& seams;
  BrowserConnectionsController& browsers;
  std::unique_ptr<ChromeExtensionConnection> extension;
  // Owned; a guide dropped while its tile is being dragged goes once that drag is over.
  QPointer<ChromeExtensionInstallGuide> guide;
};
