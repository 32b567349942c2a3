#pragma once
// Nothing the demo starts outlives it. The process the caller starts only holds the demo, which runs in a child
// of it: SIGTERM, SIGINT and SIGHUP sent to the holder pass on to the demo, and the holder's death by a signal it
// cannot catch (SIGKILL) reaches the demo as its parent-death signal. The demo is a child subreaper, so a launcher
// that a restart or an update started detached (in a session of its own, its starter gone) becomes a child of the
// demo, as do the backend processes a launcher leaves behind. On one of those signals the demo ends every process
// below it (SIGTERM, then SIGKILL to what still runs 5 s later), removes its temporary folder, and then ends by
// that signal itself; the holder ends as the demo did. A normal end, too, ends what is left and removes the folder.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// Runs `demo` as above and gives its exit status (or ends this process by the signal that ended the demo).
// Call first thing in main, before any thread starts.
int runHeldDemo(const std::function<int()>& demo);

// The folder removed when the demo ends, by itself or by a signal (its temporary folder): one place removes it,
// after everything the demo started has ended.
void removeAtEnd(const std::string& folder);

// In a child the demo starts, between fork and exec (a QProcess child modifier): the child gets SIGTERM when
// the demo's thread that started it ends, also when the demo is killed.
void endWithStarter();

// A child process as /proc shows it.
struct ChildEntry {
  pid_t pid;
  char state;  // 'Z': it has ended and was not reaped yet
};
// The processes whose parent is `parent`.
std::vector<ChildEntry> childrenOf(pid_t parent);

// Waits until every child of the demo that `own` does not name has ended, reaping them: the launchers that a
// restart or an update started detached, one after the other.
void waitForAdoptedChildren(const std::vector<pid_t>& own);
