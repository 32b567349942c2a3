#include "VirtualDisplay.h"

#include <QFile>

#include <fcntl.h>
#include <xcb/xcb.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr char kXvfb[] = "/usr/bin/Xvfb";

bool displayTaken(int number) {
  return QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) ||
         QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number));
}

}  // namespace

bool VirtualDisplay::available() { return QFile::exists(QString::fromLatin1(kXvfb)); }

VirtualDisplay::VirtualDisplay() {
  int number = 300 + getpid() % 400;
  while (displayTaken(number)) ++number;
  display = QStringLiteral(":%1").arg(number);
  const std::string name = display.toStdString();
  std::vector<std::string> arguments{kXvfb, name, "-screen", "0", "1440x900x24", "-br", "-nolisten", "tcp"};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The server's start-up chatter is no concern of the caller's.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  if (posix_spawn(&server, kXvfb, &actions, nullptr, argv.data(), environ) != 0) server = -1;
  posix_spawn_file_actions_destroy(&actions);
  if (server <= 0) return;
  // Ready once a client gets in (its socket file appears a moment before it accepts); a loaded machine may take
  // a while to start the server.
  for (int i = 0; i < 400 && !ready; ++i) {
    xcb_connection_t* client = xcb_connect(name.c_str(), nullptr);
    ready = xcb_connection_has_error(client) == 0;
    xcb_disconnect(client);
    if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
}

VirtualDisplay::~VirtualDisplay() {
  if (server <= 0) return;
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
}
