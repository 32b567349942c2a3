#pragma once
// The backend quit that a launcher quit waits for: "halvix-cli app-control --action quit" in a process of its
// own (not through CommandRunner: no JSON reply, no operation bookkeeping), its merged output drained while it
// runs so it can never stall on a full pipe, and kept only up to the runner's cap.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>

class AppBundle;

// "app-control --action quit", with "--wait-for-pid" and the pid of a running operation.
QStringList quitCommand(std::optional<pid_t> runningOperation);

// The quit went through: status 0, or a line of the output that begins with the backend's "no target" error.
bool quitSucceeded(std::int32_t status, const QByteArray& output);

// Starts the quit command of `bundle`'s backend. `ended` runs once on the main queue with its status (the
// signal number when a signal ended it) and the first bytes of its output. False when it could not start.
bool startQuitHelper(const AppBundle& bundle, const QStringList& arguments,
                     std::function<void(std::int32_t status, const QByteArray& output)> ended);
