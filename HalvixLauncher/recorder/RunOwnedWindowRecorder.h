#pragma once
// The launcher's "--record-owned-window" mode: records one window of an owned application, driven over
// standard input and output, and ends the process itself.
#include <QByteArray>
#include <QList>

// `arguments` are the process arguments after the flag, as the process received them. Never returns: exit status 64 when the arguments are
// not the eight the recorder expects or fail its checks, 0 once a recording has ended.
[[noreturn]] void runOwnedWindowRecorder(const QList<QByteArray>& arguments);
