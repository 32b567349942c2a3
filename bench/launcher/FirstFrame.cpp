#include "FirstFrame.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A frame counts as drawn once most of the window is no longer the black root showing through.
bool drawn(const QImage& frame) {
  if (frame.isNull()) return false;
  qint64 lit = 0;
  for (int y = 0; y < frame.height(); y += 2) {
    const QRgb* line = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
    for (int x = 0; x < frame.width(); x += 2) lit += (line[x] & 0xFFFFFF) != 0 ? 1 : 0;
  }
  return lit * 4 > qint64(frame.width()) * frame.height() / 2;
}

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
  std::vector<char*> args, env;
  for (const std::string& argument : argv) args.push_back(const_cast<char*>(argument.c_str()));
  args.push_back(nullptr);
  for (const std::string& entry : environment) env.push_back(const_cast<char*>(entry.c_str()));
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, args.front(), &actions, nullptr, args.data(), env.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

void end(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

}  // namespace

std::optional<FirstFrame> timeFirstFrame(XScreen& screen, const std::vector<std::string>& argv,
                                         const std::vector<std::string>& environment, QSize size, int settleMs) {
  // The window of the program before may still be on its way out.
  for (int i = 0; i < 500 && screen.topLevelWindow(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const Clock::time_point start = Clock::now();
  const pid_t pid = spawn(argv, environment);
  if (pid <= 0) return std::nullopt;
  FirstFrame result;
  std::optional<QRect> window;
  while (msSince(start) < 60000) {
    if (!window) {
      const std::optional<QRect> found = screen.topLevelWindow();
      if (found && found->size() == size) {
        window = found;
        result.mappedMs = msSince(start);
      }
    }
    if (window) {
      QImage frame = screen.grab(*window);
      if (drawn(frame)) {
        result.paintedMs = msSince(start);
        result.frame = std::move(frame);
        break;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (result.frame.isNull()) {
    end(pid);
    return std::nullopt;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
  result.settled = screen.grab(*window);
  end(pid);
  return result;
}

int differingPixels(const QImage& a, const QImage& b, const QRect& area) {
  const QRect inside = area & a.rect() & b.rect();
  int count = 0;
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
  return count;
}
