#include "FakeRelayProcess.h"

#include "DemoProcesses.h"

#include <stdexcept>

FakeRelayProcess::FakeRelayProcess(const QString& program, const QString& scenario, const QString& log) {
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.setChildProcessModifier(endWithStarter);
  process.start(program, {scenario, QStringLiteral("--log"), log});
  // Its first line is the port it listens on.
  if (!process.waitForStarted(10000) || !process.waitForReadyRead(10000))
    throw std::runtime_error("the fake relay did not start: " + program.toStdString());
  bool ok = false;
  listening = process.readLine().trimmed().toUShort(&ok);
  if (!ok || listening == 0) throw std::runtime_error("the fake relay named no port");
}

FakeRelayProcess::~FakeRelayProcess() {
  process.kill();
  process.waitForFinished(5000);
}
