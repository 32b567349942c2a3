#include "support/RelayFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QJsonDocument>
#include <QThread>

#include <sys/stat.h>

#include <stdexcept>

namespace testing_support {

void ensureCoreApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "relay-test";
  static char* argv[] = {name, nullptr};
  new QCoreApplication(argc, argv);
}

bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > limit.count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}

void runFor(std::chrono::milliseconds period) {
  runUntil([] { return false; }, period);
}

FakeRelay::FakeRelay(const QJsonObject& scenario) {
  const QString scenarioPath = dir_.filePath("scenario.json");
  QFile file(scenarioPath);
  if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the fake relay's scenario");
  file.write(QJsonDocument(scenario).toJson());
  file.close();
  process_ = std::make_unique<ChildProcess>(std::vector<std::string>{
      HALVIX_BINARY_DIR "/tools/fake-relay/fake-relay", scenarioPath.toStdString(), "--log",
      dir_.filePath("requests.jsonl").toStdString()});
  const auto line = process_->readLine(std::chrono::seconds(30));
  if (!line) throw std::runtime_error("the fake relay did not start");
  port_ = static_cast<quint16>(std::stoi(*line));
}

std::vector<QJsonObject> FakeRelay::requests() const {
  std::vector<QJsonObject> result;
  QFile file(dir_.filePath("requests.jsonl"));
  if (!file.open(QIODevice::ReadOnly)) return result;
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (!line.isEmpty()) result.push_back(QJsonDocument::fromJson(line).object());
  }
  return result;
}

std::vector<QJsonObject> FakeRelay::requests(const QString& path) const {
  std::vector<QJsonObject> result;
  for (const QJsonObject& request : requests()) {
    if (request.value("path").toString() == path) result.push_back(request);
  }
  return result;
}

QJsonObject route(const QString& path, const QJsonArray& answers, const QString& method) {
  return {{"method", method}, {"path", path}, {"answers", answers}};
}

QJsonObject answerJson(const QJsonValue& body, int status) { return {{"status", status}, {"json", body}}; }

QJsonObject answerStatus(int status) { return {{"status", status}}; }

CredentialFiles::CredentialFiles() : root_(QDir(dir_.path()).canonicalPath()) {
  if (qEnvironmentVariableIsSet("HALVIX_WORK_DIRECTORY")) previousWorkDirectory_ = qgetenv("HALVIX_WORK_DIRECTORY");
  qputenv("HALVIX_WORK_DIRECTORY", root_.toUtf8());
}

CredentialFiles::~CredentialFiles() {
  if (previousWorkDirectory_) {
    qputenv("HALVIX_WORK_DIRECTORY", *previousWorkDirectory_);
  } else {
    qunsetenv("HALVIX_WORK_DIRECTORY");
  }
}

QJsonObject CredentialFiles::configDocument(const QString& agentUrl, const QString& token, const QString& machineId) {
  return {{"machineId", machineId},
          {"token", token},
          {"activeProfile", "cloud"},
          {"connectionProfiles", QJsonObject{{"cloud", QJsonObject{{"transport", "websocket"}, {"agentUrl", agentUrl}}}}}};
}

void CredentialFiles::writeConfig(const QString& agentUrl, const QString& token, const QString& machineId) {
  writeFile(QStringLiteral(".halvix/agent/config.json"),
            QJsonDocument(configDocument(agentUrl, token, machineId)).toJson(QJsonDocument::Compact));
}

void CredentialFiles::writeFile(const QString& relativePath, const QByteArray& content, int mode) {
  const QString path = root_ + u'/' + relativePath;
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write " + path.toStdString());
  file.write(content);
  file.close();
  chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode));
}

void CredentialFiles::removeAll() { QDir(dataDirectory()).removeRecursively(); }

}  // namespace testing_support
