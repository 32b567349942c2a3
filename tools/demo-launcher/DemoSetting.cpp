#include "DemoSetting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The device token and machine the demo's relay scenario expects.
constexpr char kDeviceToken[] = "demo-device-token";
constexpr char kMachineId[] = "m-studio";

void require(bool done, const QString& what) {
  if (!done) throw std::runtime_error(what.toStdString());
}

void makePrivateDirectory(const QString& path) {
  require(QDir().mkpath(path), QStringLiteral("cannot make ") + path);
  require(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner),
          QStringLiteral("cannot make private ") + path);
}

void copyProgram(const QString& from, const QString& to) {
  require(QFile::exists(from), QStringLiteral("missing build output ") + from + QStringLiteral(" (run scripts/build)"));
  require(QFile::copy(from, to), QStringLiteral("cannot copy ") + from);
}

// The bundle's files that the launcher and its checks use, copied so the demo's own halvix-cli sits beside them.
void copyBundle(const QString& build, const QString& target) {
  const QString contents = build + QStringLiteral("/Halvix.app/Contents");
  const QString into = target + QStringLiteral("/Halvix.app/Contents");
  require(QDir().mkpath(into + QStringLiteral("/MacOS")) && QDir().mkpath(into + QStringLiteral("/Resources")),
          QStringLiteral("cannot make the demo bundle in ") + target);
  const QDir macos(contents + QStringLiteral("/MacOS"));
  for (const QString& name : macos.entryList(QDir::Files)) copyProgram(macos.filePath(name), into + "/MacOS/" + name);
  copyProgram(contents + QStringLiteral("/Info.plist"), into + QStringLiteral("/Info.plist"));
  copyProgram(contents + QStringLiteral("/Resources/Halvix.icns"), into + QStringLiteral("/Resources/Halvix.icns"));
  copyProgram(build + QStringLiteral("/tools/fake-halvix-cli/fake-halvix-cli"), into + QStringLiteral("/MacOS/halvix-cli"));
}

}  // namespace

DemoSetting::DemoSetting(DemoPaths paths) : where(std::move(paths)) {
  if (where.backendScenario.isEmpty()) where.backendScenario = where.data + QStringLiteral("/backend.json");
  where.out = QFileInfo(where.out).absoluteFilePath();
  QDir previous(where.out);
  if (previous.exists()) require(previous.removeRecursively(), QStringLiteral("cannot clear ") + where.out);
  require(QDir().mkpath(where.out), QStringLiteral("cannot make ") + where.out);
  copyBundle(where.build, where.out);
  require(temporary.isValid(), QStringLiteral("cannot make the demo's temporary folder under /tmp"));
  makePrivateDirectory(home());
  require(QDir().mkpath(home() + QStringLiteral("/Documents")), QStringLiteral("cannot make the demo's Documents"));
  makePrivateDirectory(home() + QStringLiteral("/.halvix"));
  makePrivateDirectory(home() + QStringLiteral("/.halvix/agent"));
}

QString DemoSetting::launcher() const { return where.out + QStringLiteral("/Halvix.app/Contents/MacOS/HalvixLauncher"); }
QString DemoSetting::fakeRelay() const { return where.build + QStringLiteral("/tools/fake-relay/fake-relay"); }
QString DemoSetting::relayScenario() const { return where.data + QStringLiteral("/relay.json"); }
QString DemoSetting::home() const { return where.out + QStringLiteral("/home"); }
QString DemoSetting::backendLog() const { return where.out + QStringLiteral("/backend-calls.log"); }
QString DemoSetting::relayLog() const { return where.out + QStringLiteral("/relay-requests.log"); }
QString DemoSetting::launcherLog() const { return where.out + QStringLiteral("/launcher.log"); }

void DemoSetting::writeCredential(quint16 relayPort) const {
  const QJsonObject profile{{"transport", "websocket"},
                            {"agentUrl", QStringLiteral("ws://127.0.0.1:%1/agent").arg(relayPort)}};
  const QJsonObject config{{"machineId", kMachineId},
                           {"token", kDeviceToken},
                           {"activeProfile", "cloud"},
                           {"connectionProfiles", QJsonObject{{"cloud", profile}}}};
  const QString path = home() + QStringLiteral("/.halvix/agent/config.json");
  QFile file(path);
  require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), QStringLiteral("cannot write ") + path);
  // The launcher reads its credential only from a file of the user's alone.
  require(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner), QStringLiteral("cannot make private ") + path);
  file.write(QJsonDocument(config).toJson(QJsonDocument::Compact));
}

QProcessEnvironment DemoSetting::launcherEnvironment(const QString& display) const {
  QProcessEnvironment environment;
  for (const char* kept : {"PATH", "LANG", "LC_ALL", "TZ", "XAUTHORITY"}) {
    const QByteArray value = qgetenv(kept);
    if (!value.isNull()) environment.insert(QString::fromLatin1(kept), QString::fromLocal8Bit(value));
  }
  // The caller's display may need the caller's X authority, which the private home no longer leads to.
  const QString callerAuthority = QString::fromLocal8Bit(qgetenv("HOME")) + QStringLiteral("/.Xauthority");
  if (!environment.contains(QStringLiteral("XAUTHORITY")) && QFile::exists(callerAuthority))
    environment.insert(QStringLiteral("XAUTHORITY"), callerAuthority);
  const QString tmp = temporary.path();
  environment.insert(QStringLiteral("HOME"), home());
  environment.insert(QStringLiteral("TMPDIR"), tmp);
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), tmp);
  environment.insert(QStringLiteral("DISPLAY"), display);
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  environment.insert(QStringLiteral("FAKE_HALVIX_SCENARIO"), where.backendScenario);
  environment.insert(QStringLiteral("FAKE_HALVIX_LOG"), backendLog());
  environment.insert(QStringLiteral("HALVIX_SIM_DESKTOP"), where.data + QStringLiteral("/desktop.json"));
  return environment;
}

QString shownPath(const QString& path) {
  const QString relative = QDir::current().relativeFilePath(path);
  return relative.startsWith(QLatin1String("../")) ? path : relative;
}
