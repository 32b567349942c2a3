#include "DemoProcesses.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kEndings[] = {SIGTERM, SIGINT, SIGHUP};
// How long a process asked to end (SIGTERM) may take before it is killed.
constexpr std::chrono::seconds kGrace(5);

std::vector<pid_t> runningChildren(pid_t parent) {
  std::vector<pid_t> running;
  for (const ChildEntry& child : childrenOf(parent))
    if (child.state != 'Z' && child.state != 'X') running.push_back(child.pid);
  return running;
}

// Waits until each of `pids` has ended (limit: none, wait on); the ones still running then.
std::vector<pid_t> waitForEnd(const std::vector<pid_t>& pids, std::optional<Clock::duration> limit) {
  struct Watched {
    pid_t pid;
    int fd;  // a pidfd: readable once the process has ended
  };
  std::vector<Watched> watched;
  for (const pid_t pid : pids) {
    const int fd = int(syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0) watched.push_back({pid, fd});  // else gone already
  }
  const auto deadline = limit ? std::optional<Clock::time_point>(Clock::now() + *limit) : std::nullopt;
  while (!watched.empty()) {
    int timeout = -1;
    if (deadline) {
      const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
      if (remaining.count() <= 0) break;
      timeout = int(remaining.count());
    }
    std::vector<pollfd> fds;
    for (const Watched& each : watched) fds.push_back({each.fd, POLLIN, 0});
    if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;
    for (std::size_t i = fds.size(); i-- > 0;) {
      if (!fds[i].revents) continue;
      close(watched[i].fd);
      watched.erase(watched.begin() + std::ptrdiff_t(i));
    }
  }
  std::vector<pid_t> left;
  for (const Watched& each : watched) {
    left.push_back(each.pid);
    close(each.fd);
  }
  return left;
}

// Ends every process below this one: SIGTERM to each running child, SIGKILL to those still running after the
// grace; again for the children adopted meanwhile (a launcher's backend processes), until none runs.
void endChildren() {
  for (std::vector<pid_t> running = runningChildren(getpid()); !running.empty(); running = runningChildren(getpid())) {
    for (const pid_t pid : running) kill(pid, SIGTERM);
    const std::vector<pid_t> stubborn = waitForEnd(running, kGrace);
    for (const pid_t pid : stubborn) kill(pid, SIGKILL);
    waitForEnd(stubborn, std::nullopt);
  }
}

// The demo's side: signals arrive as bytes on a pipe, read by a thread of their own (0: the demo ended by itself).
int signalPipe[2] = {-1, -1};
std::mutex ending;  // held by whichever ends the demo: the signal thread or the demo's own end
std::mutex folderLock;
std::string folderToRemove;  // removed after everything below the demo has ended

// Ends this process by `signal` as if it had not been handled.
void endBy(int signal) {
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigaction(signal, &plain, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
}

void removeFolder() {
  std::lock_guard<std::mutex> lock(folderLock);
  std::error_code ignored;
  if (!folderToRemove.empty()) std::filesystem::remove_all(folderToRemove, ignored);
}

void onSignal(int signal) {
  const int saved = errno;
  const char byte = char(signal);
  (void)!write(signalPipe[1], &byte, 1);
  errno = saved;
}

void endBySignals() {
  for (;;) {
    char byte = 0;
    const ssize_t got = read(signalPipe[0], &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || byte == 0) return;
    std::unique_lock<std::mutex> lock(ending, std::try_to_lock);
    if (!lock.owns_lock()) continue;  // the demo is ending by itself and ends everything
    endChildren();
    removeFolder();
    endBy(byte);
    _exit(128 + byte);
  }
}

void handle(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const int signal : kEndings) sigaction(signal, &action, nullptr);
}

// The holder's side: what it is sent passes on to the demo.
volatile pid_t heldDemo = 0;

void passOn(int signal) {
  if (heldDemo > 0) kill(heldDemo, signal);
}

int runDemo(const std::function<int()>& demo, pid_t holder, const sigset_t& mask) {
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  if (pipe2(signalPipe, O_CLOEXEC) != 0) {
    std::perror("demo-launcher: pipe");
    return 1;
  }
  handle(onSignal);
  std::thread watcher(endBySignals);
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  // The holder may have died before its death could be told.
  if (getppid() != holder) kill(getpid(), SIGTERM);
  const int status = demo();
  {
    std::lock_guard<std::mutex> lock(ending);
    // What the demo's own end left (a backend process a launcher left behind).
    endChildren();
    removeFolder();
    const char done = 0;
    (void)!write(signalPipe[1], &done, 1);
  }
  watcher.join();
  return status;
}

}  // namespace

int runHeldDemo(const std::function<int()>& demo) {
  sigset_t endings, mask;
  sigemptyset(&endings);
  for (const int signal : kEndings) sigaddset(&endings, signal);
  // Until each side has its handlers, an ending signal waits.
  sigprocmask(SIG_BLOCK, &endings, &mask);
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  const pid_t holder = getpid();
  const pid_t child = fork();
  if (child < 0) {
    std::perror("demo-launcher: fork");
    return 1;
  }
  if (child == 0) return runDemo(demo, holder, mask);

  heldDemo = child;
  handle(passOn);
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  int status = 0;
  for (;;) {
    const pid_t ended = waitpid(-1, &status, 0);
    if (ended == child) break;
    if (ended < 0 && errno != EINTR) return 1;
  }
  // Whatever the demo could not end (it was killed itself) was handed to the holder.
  endChildren();
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
  if (WIFSIGNALED(status)) {
    // Ended as the demo ended, so the caller sees what ended it.
    endBy(WTERMSIG(status));
    return 128 + WTERMSIG(status);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

void removeAtEnd(const std::string& folder) {
  std::lock_guard<std::mutex> lock(folderLock);
  folderToRemove = folder;
}

void endWithStarter() { prctl(PR_SET_PDEATHSIG, SIGTERM); }

void waitForAdoptedChildren(const std::vector<pid_t>& own) {
  for (;;) {
    std::optional<pid_t> adopted;
    for (const ChildEntry& child : childrenOf(getpid()))
      if (std::find(own.begin(), own.end(), child.pid) == own.end()) adopted = child.pid;
    if (!adopted) return;
    while (waitpid(*adopted, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

std::vector<ChildEntry> childrenOf(pid_t parent) {
  std::vector<ChildEntry> found;
  DIR* proc = opendir("/proc");
  if (!proc) return found;
  while (const dirent* entry = readdir(proc)) {
    const pid_t pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // "pid (name) state ppid ...": the name may hold spaces and parentheses, so the fields follow the last ')'.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(line.substr(close + 1));
    char state = 0;
    pid_t ppid = 0;
    if (fields >> state >> ppid && ppid == parent) found.push_back({pid, state});
  }
  closedir(proc);
  return found;
}
