#pragma once
// The backend quit that a launcher quit waits for: "halvix-cli app-control --action quit" in a process of its
// own (not through CommandRunner: no JSON reply, no operation bookkeeping), its merged output drained while it
// runs so it can never stall on a full pipe. Nothing of it is kept beyond what the success check needs.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

class AppBundle;

// "app-control --action quit", with "--wait-for-pid" and the pid of a running operation.
QStringList quitCommand(std::optional<pid_t> runningOperation);

// Watches the quit command's output, piece by piece, for a line that begins with the backend's "no target"
// error; it holds no more than that line's start.
class QuitOutputScan {
 public:
  void feed(const char* bytes, std::size_t size);
  bool targetRequired() const { return found; }

 private:
  // The last bytes seen, so that a marker split across pieces is found; a line feed stands before the start.
  QByteArray carry = QByteArrayLiteral("\n");
  bool found = false;
};

// The quit went through: status 0, or the backend answered that there is no service to stop.
bool quitSucceeded(std::int32_t status, const QuitOutputScan& output);

// Starts the quit command of `bundle`'s backend. `ended` runs once on the main queue with its status (the
// signal number when a signal ended it) and whether it succeeded. False when it could not start.
bool startQuitHelper(const AppBundle& bundle, const QStringList& arguments,
                     std::function<void(std::int32_t status, bool succeeded)> ended);
