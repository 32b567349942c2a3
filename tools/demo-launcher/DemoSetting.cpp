#include "DemoSetting.h"

#include "DemoLayout.h"
#include "DemoProcesses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The device token and machine the demo's relay scenario expects.
constexpr char kDeviceToken[] = "demo-device-token";
constexpr char kMachineId[] = "m-studio";
// The version the backend scenario's update downloads and installs from $DEMO/update.
constexpr char kUpdateVersion[] = "1.1.0";

void require(bool done, const QString& what) {
  if (!done) throw std::runtime_error(what.toStdString());
}

void makePrivateDirectory(const QString& path) {
  require(QDir().mkpath(path), QStringLiteral("cannot make ") + path);
  require(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner),
          QStringLiteral("cannot make private ") + path);
}

}  // namespace

DemoSetting::DemoSetting(DemoPaths paths, LauncherScreen screen) : where(std::move(paths)), screen(screen) {
  if (where.backendScenario.isEmpty()) where.backendScenario = where.data + QStringLiteral("/backend.json");
  where.out = QFileInfo(where.out).absoluteFilePath();
  QDir previous(where.out);
  if (previous.exists()) require(previous.removeRecursively(), QStringLiteral("cannot clear ") + where.out);
  require(QDir().mkpath(where.out), QStringLiteral("cannot make ") + where.out);
  layOutBundle(where.build, where.out);
  layOutBundle(where.build, where.out + QStringLiteral("/update"), QString::fromLatin1(kUpdateVersion));
  require(temporary.isValid(), QStringLiteral("cannot make the demo's temporary folder under /tmp"));
  makePrivateDirectory(home());
  makePrivateDirectory(home() + QStringLiteral("/.halvix"));
  makePrivateDirectory(home() + QStringLiteral("/.halvix/agent"));
  copyTree(where.data + QStringLiteral("/home"), home());
  if (screen == LauncherScreen::callers) copyDesktopLook(QProcessEnvironment::systemEnvironment(), home());
  writeFilledScenario(where.backendScenario, backendScenario(), home(), where.out);
  // Removed as the demo ends, after what it started, even when a signal ends it (DemoProcesses.h).
  removeAtEnd(QFile::encodeName(temporary.path()).toStdString());
  temporary.setAutoRemove(false);
}

QString DemoSetting::launcher() const { return where.out + QStringLiteral("/Halvix.app/Contents/MacOS/HalvixLauncher"); }
QString DemoSetting::fakeRelay() const { return where.build + QStringLiteral("/tools/fake-relay/fake-relay"); }
QString DemoSetting::relayScenario() const { return where.data + QStringLiteral("/relay.json"); }
QString DemoSetting::home() const { return where.out + QStringLiteral("/home"); }
QString DemoSetting::backendScenario() const { return where.out + QStringLiteral("/backend-scenario.json"); }
QString DemoSetting::desktopLog() const { return where.out + QStringLiteral("/desktop-events.log"); }
QString DemoSetting::backendLog() const { return where.out + QStringLiteral("/backend-calls.log"); }
QString DemoSetting::relayLog() const { return where.out + QStringLiteral("/relay-requests.log"); }
QString DemoSetting::launcherLog() const { return where.out + QStringLiteral("/launcher.log"); }
QString DemoSetting::issuedCredential() const { return where.out + QStringLiteral("/device-credential.json"); }

void DemoSetting::writeCredential(quint16 relayPort) const {
  const QJsonObject profile{{"transport", "websocket"},
                            {"agentUrl", QStringLiteral("ws://127.0.0.1:%1/agent").arg(relayPort)}};
  const QJsonObject config{{"machineId", kMachineId},
                           {"token", kDeviceToken},
                           {"activeProfile", "cloud"},
                           {"connectionProfiles", QJsonObject{{"cloud", profile}}}};
  // The paired Mac holds it; the account service hands out the same one when the Mac is paired again.
  for (const QString& path : {home() + QStringLiteral("/.halvix/agent/config.json"), issuedCredential()}) {
    QFile file(path);
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), QStringLiteral("cannot write ") + path);
    // The launcher reads its credential only from a file of the user's alone.
    require(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner),
            QStringLiteral("cannot make private ") + path);
    require(file.write(QJsonDocument(config).toJson(QJsonDocument::Compact)) > 0,
            QStringLiteral("cannot write ") + path);
  }
}

QProcessEnvironment DemoSetting::launcherEnvironment(const QString& display) const {
  QProcessEnvironment environment = demoLauncherEnvironment(QProcessEnvironment::systemEnvironment(),
                                                                {home(), temporary.path()}, screen, display);
  environment.insert(QStringLiteral("FAKE_HALVIX_SCENARIO"), backendScenario());
  environment.insert(QStringLiteral("FAKE_HALVIX_LOG"), backendLog());
  environment.insert(QStringLiteral("HALVIX_SIM_DESKTOP"), where.data + QStringLiteral("/desktop.json"));
  // What the launcher asks of the desktop (a folder shown, an application opened) is written here.
  environment.insert(QStringLiteral("HALVIX_SIM_LOG"), desktopLog());
  return environment;
}

QString shownPath(const QString& path) {
  const QString relative = QDir::current().relativeFilePath(path);
  return relative.startsWith(QLatin1String("../")) ? path : relative;
}
