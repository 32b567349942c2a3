#pragma once
// The settings page of the device page (`makeDetail()`): header with the pairing and permission actions,
// the permission and capability group, browser and device connections, the footer with restart, update and
// log-out, all in one vertically scrolling column. The controls are kept here for the areas that render them.
#include <QMap>
#include <QPointer>
#include <QString>

#include "kit/ActionButton.h"
#include "kit/BrowserConnectionRow.h"
#include "kit/CompactSwitch.h"
#include "kit/ConnectionStatusRow.h"
#include "kit/FlightTextButton.h"
#include "kit/LinkButton.h"
#include "kit/PermissionRow.h"
#include "kit/PermissionToggleRow.h"
#include "kit/WarningBanner.h"
#include "kit/WrappingLabel.h"

#include <QScrollArea>

class LauncherHost;

struct SettingsPageControls {
  // Header.
  QPointer<ActionButton> pairingButton;
  QPointer<WrappingLabel> pairingDetail;
  QPointer<LinkButton> pairingAccountLink;
  QPointer<ActionButton> recheckPermissionsButton;
  QPointer<FlightTextButton> consoleLink;
  // Status line (the label lives inside the banner).
  QPointer<WrappingLabel> status;
  QPointer<WarningBanner> statusBanner;
  // Permissions and capabilities.
  QPointer<PermissionRow> accessibilityButton, screenCaptureButton, documentsButton, xcodePermissionButton,
      desktopButton, commandsButton;
  QMap<QString, QPointer<CompactSwitch>> permissionToggles;
  QPointer<ToolPrivacyRow> toolPrivacyButton;
  QPointer<WrappingLabel> toolPrivacyFeedback;
  // Devices and browsers.
  QPointer<PermissionRow> iosSimulatorButton, androidSimulatorButton, chromeConnectionButton;
  QPointer<BrowserConnectionRow> chromeConnectionRow, edgeConnectionButton;
  QMap<QString, QPointer<ConnectionStatusRow>> mobileToggles;
  // "xcode", "ios", "android" → the viewer is on; the user defaults under "mobileViewer." override the default on.
  QMap<QString, bool> mobileViewerEnabled{{"xcode", true}, {"ios", true}, {"android", true}};
  QPointer<WrappingLabel> mobileStatusHint, browserStatusHint;
  // Footer.
  QPointer<ActionButton> restartButton, updateButton, quitButton;
  QPointer<WrappingLabel> updateStatus;
  // Layout.
  QPointer<QWidget> detailStack;
  QPointer<QScrollArea> shellSettingsScroll;
};

// Builds the settings page into `controls` and returns its scroll view (hidden). `status` is the status label
// the banner holds. Row actions go to the host's areas.
QScrollArea* makeSettingsPage(LauncherHost& host, SettingsPageControls& controls, WrappingLabel* status);

// Writes the status line under the footer (nothing while the page is not built). `reveal` when the text tells
// how something the user just did goes: the page then scrolls just enough for the whole line to show, wherever
// the user acted on it.
void setSettingsStatusLine(const SettingsPageControls* page, const QString& text, bool reveal);

// Shows `line` in the warning banner at the page's top, or hides the banner when it is empty. On a page scrolled
// past the banner's place, the view moves with the content below it: nothing in sight moves.
void setSettingsWarning(const SettingsPageControls* page, const QString& line);
