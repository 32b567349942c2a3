#include "support/FolderProcesses.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace testing_support {
namespace {

// Debian 12's <sys/pidfd.h> lacks the C linkage C++ needs; the system calls themselves are plain.
int openProcessHandle(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }
bool sendKill(int handle) { return syscall(SYS_pidfd_send_signal, handle, SIGKILL, nullptr, 0) == 0; }

// What can be read of a /proc file; the process may end while it is read (ESRCH), which leaves what came so far.
std::string contentsOf(const fs::path& file) {
  std::string text;
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char chunk[4096];
  for (ssize_t count; (count = read(fd, chunk, sizeof chunk)) != 0;) {
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) break;
    text.append(chunk, static_cast<std::size_t>(count));
  }
  close(fd);
  return text;
}

// Whether `text` (NUL-separated strings, or one path) holds `folder` itself or a path inside it.
bool names(const std::string& text, const std::string& folder) {
  for (auto at = text.find(folder); at != std::string::npos; at = text.find(folder, at + 1)) {
    const auto end = at + folder.size();
    if (end == text.size() || text[end] == '/' || text[end] == '\0') return true;
  }
  return false;
}

bool uses(pid_t pid, const std::string& folder) {
  const fs::path process = "/proc/" + std::to_string(pid);
  std::error_code unreadable;
  const fs::path program = fs::read_symlink(process / "exe", unreadable);
  return (!unreadable && names(program.string(), folder)) || names(contentsOf(process / "cmdline"), folder) ||
         names(contentsOf(process / "environ"), folder);
}

// A handle on each process that uses `folder`; holding it first keeps a reused pid from being mistaken for it.
std::vector<int> processesUsing(const std::string& folder) {
  std::vector<int> handles;
  std::error_code unreadable;
  for (fs::directory_iterator entry("/proc", unreadable), end; !unreadable && entry != end; entry.increment(unreadable)) {
    const std::string name = entry->path().filename().string();
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name.front()))) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    if (pid == getpid()) continue;
    const int handle = openProcessHandle(pid);
    if (handle < 0) continue;
    if (uses(pid, folder)) {
      handles.push_back(handle);
    } else {
      close(handle);
    }
  }
  return handles;
}

}  // namespace

void endProcessesUsing(const fs::path& folder) {
  const std::string path = folder.string();
  // A process ended now may have started another a moment before: look again until none is left.
  for (;;) {
    std::vector<int> signalled;
    for (const int handle : processesUsing(path)) {
      if (sendKill(handle)) {
        signalled.push_back(handle);
      } else {
        close(handle);  // gone already
      }
    }
    if (signalled.empty()) return;
    for (const int handle : signalled) {
      // Readable once the process has ended.
      pollfd ended{handle, POLLIN, 0};
      while (poll(&ended, 1, -1) < 0 && errno == EINTR) {
      }
      close(handle);
    }
  }
}

}  // namespace testing_support
