#include "support/BundleLauncher.h"

#include <QApplication>
#include <QSettings>
#include <QTest>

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

std::unique_ptr<HalvixLauncher> launchInActiveWindow(LauncherEnvironment environment) {
  auto delegate = std::make_unique<HalvixLauncher>(std::move(environment));
  delegate->applicationDidFinishLaunching();
  delegate->window()->show();
  QApplication::setActiveWindow(delegate->window());
  return delegate;
}

bool pairingCardGone(const HalvixLauncher& delegate) {
  return QTest::qWaitFor([&] { return delegate.pairingView()->isHidden(); }, 30000);
}

}  // namespace testing_support
