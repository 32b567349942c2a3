#pragma once
// Recording stand-ins for the launcher's areas: every call the shell makes is appended, by name, to one shared
// log, and the flags the shell reads (loading, loaded, extension prepared, account state) are set by the test.
#include "relay/PlaceholderPairing.h"
#include "shell/HalvixLauncher.h"
#include "shell/PlaceholderAreas.h"
#include "support/LaunchSteps.h"

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace testing_support {

struct AreaRecord {
  std::vector<std::string> calls;
  // Read by the shell.
  std::optional<bool> chromeExtensionPrepared;
  QString pairingAccountState = QStringLiteral("checking");
  // Whether the pairing card is shown over the pages from the start (the placeholder's is hidden).
  bool pairingCardShown = false;
  bool sessionLoading = false, sessionsLoaded = false, plansLoaded = false, plansLoading = false;
  StatusLineInputs statusInputs;
  std::vector<ReadinessChecks> readinessUpdates;
  std::vector<QString> activatedKinds;
  QString previewCode, previewCountdown, previewStatus;
  bool historyVisible = false;
  std::optional<QString> historyConfigPath;

  void clear() { calls.clear(); }
  // The calls whose names are in `names`, in order.
  std::vector<std::string> only(const std::vector<std::string>& names) const;
};

// Areas that record into `record`; the views are placeholders.
LauncherAreaFactory recordingAreas(std::shared_ptr<AreaRecord> record);

// A test's launcher: the flavour, a 1440 x 900 screen unless told otherwise, user defaults in a scratch file,
// recording areas, and no browser.
struct LauncherRig {
  explicit LauncherRig(LaunchFlavour flavour = {}, std::optional<QRectF> screen = QRectF(0, 0, 1440, 900));
  std::shared_ptr<AreaRecord> record = std::make_shared<AreaRecord>();
  QTemporaryDir scratch;
  std::shared_ptr<QSettings> defaults;
  std::vector<QUrl> opened;
  std::unique_ptr<HalvixLauncher> launcher;
  LauncherEnvironment environment(LaunchFlavour flavour, std::optional<QRectF> screen);
};

LaunchFlavour sandboxFlavour(const QList<QPair<QString, QString>>& variables = {});

}  // namespace testing_support
