#pragma once
// The launcher's application delegate: the one long-lived object of the desktop application, holding the
// state the pages share and every backend call.
#include "shell/core/CommandRunner.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

class HalvixLauncher : public QObject {
  Q_OBJECT

 public:
  using CliCompletion = std::function<void(std::int32_t status, const std::optional<CliReply>& reply, const QString& code)>;

  // The development sandbox client: backend commands go to the local development server.
  static bool isSandboxClient();
  // The topology preview build: one window with the flight home on simulated data.
  static bool isTopologyPreview();
  // The bundle's short version string, or an em dash.
  static QString installedVersion();

  // The single backend entry of every page. `completion` runs exactly once, on the main thread; status 0 is
  // success, otherwise `code` says what failed. While an app-wide operation runs (`updating`) the command's
  // output goes to a preserved file and the command becomes `operatingProcess`.
  void runCLI(const QStringList& arguments, CliCompletion completion);

  // The quit menu item's action.
  void requestTermination();

  // The app-wide operation flag.
  bool updating = false;
  // The backend process of the running app-wide operation, if any.
  BackendProcessPtr operatingProcess;

 private:
  void runSandboxCommand(const QStringList& arguments, const CliCompletion& completion);
};
