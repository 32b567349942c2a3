// fake-relay: plays the cloud relay for tests and demos.
//   fake-relay SCENARIO [--log FILE]
// Prints its port on the first line of standard output, then serves until it is killed. Each request is logged
// as one JSON line: method, path, query, headers, body and "at" (wall-clock milliseconds on arrival).
// Scenario format: scenario.hpp.
#include "relay_server.hpp"

#include <QCoreApplication>

#include <cstdio>
#include <exception>
#include <memory>

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const QStringList arguments = application.arguments();
  if (arguments.size() != 2 && !(arguments.size() == 4 && arguments[2] == "--log")) {
    std::fprintf(stderr, "usage: fake-relay SCENARIO [--log FILE]\n");
    return 2;
  }
  std::unique_ptr<fake_relay::RelayServer> made;
  try {
    made = std::make_unique<fake_relay::RelayServer>(fake_relay::loadScenario(arguments[1]),
                                                     arguments.size() == 4 ? arguments[3] : QString());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "fake-relay: %s\n", error.what());
    return 2;
  }
  fake_relay::RelayServer& server = *made;
  if (!server.listen()) {
    std::fprintf(stderr, "fake-relay: cannot listen on 127.0.0.1\n");
    return 1;
  }
  std::printf("%u\n", static_cast<unsigned>(server.port()));
  std::fflush(stdout);
  return application.exec();
}
