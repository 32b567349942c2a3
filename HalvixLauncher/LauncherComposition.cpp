#include "LauncherComposition.h"

#include "home/FlightHomeController.h"
#include "library/LocalHistoryController.h"
#include "library/LocalPlansController.h"
#include "library/MachineLibraryController.h"
#include "relay/PairingController.h"
#include "settings/MachineSettingsController.h"
#include "shell/LifecycleController.h"

LauncherAreaFactory standardLauncherAreas() {
  LauncherAreaFactory factory;
  factory.pairing = [](LauncherHost& host) { return std::make_unique<PairingController>(host); };
  factory.flightHome = [](LauncherHost& host) { return std::make_unique<FlightHomeController>(host); };
  factory.machineSettings = [](LauncherHost& host) {
    return std::make_unique<MachineSettingsController>(host, PermissionControllerSeams::standard());
  };
  factory.lifecycle = [](LauncherHost& host) { return std::make_unique<LifecycleController>(host); };
  factory.history = [](RunClosure run, std::function<void()> onTreeSelection, std::function<void()> onProjectSelection) {
    return std::make_unique<LocalHistoryController>(std::move(run), std::move(onTreeSelection),
                                                    std::move(onProjectSelection));
  };
  factory.plans = [](RunClosure run, bool embedded) {
    return std::make_unique<LocalPlansController>(std::move(run), embedded);
  };
  factory.machineLibrary = [](RunClosure run) { return std::make_unique<MachineLibraryController>(std::move(run)); };
  return factory;
}

LauncherEnvironment standardLauncherEnvironment(const QStringList& arguments) {
  LauncherEnvironment environment = LauncherEnvironment::current(arguments);
  environment.areas = standardLauncherAreas();
  return environment;
}
