#include "support/BundleLauncher.h"

#include <QSettings>

#include "LauncherComposition.h"

namespace testing_support {

LauncherEnvironment bundleLauncherEnvironment(TempBundle& bundle, const QJsonArray& commands) {
  bundle.writeScenario(commands);
  std::error_code ignored;
  std::filesystem::remove(bundle.scratch() / "calls.log", ignored);
  LauncherEnvironment environment;
  environment.areas = standardLauncherAreas();
  environment.visibleScreenFrame = [] { return std::optional<QRectF>(QRectF(0, 0, 1440, 900)); };
  environment.defaults =
      std::make_shared<QSettings>(QString::fromStdString((bundle.tmp() / "defaults.ini").string()), QSettings::IniFormat);
  return environment;
}

}  // namespace testing_support
