#pragma once
// The fake relay (tools/fake-relay) as a child process on a loopback port, answering the demo's relay
// scenario and logging every request; stopped with the object, and with the thread that started it.
#include <QProcess>
#include <QString>

class FakeRelayProcess {
 public:
  // Throws std::runtime_error when the relay does not start or name its port.
  FakeRelayProcess(const QString& program, const QString& scenario, const QString& log);
  ~FakeRelayProcess();
  quint16 port() const { return listening; }
  pid_t pid() const { return pid_t(process.processId()); }

 private:
  QProcess process;
  quint16 listening = 0;
};
