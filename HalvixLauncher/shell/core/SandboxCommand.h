#pragma once
// The sandbox client sends backend commands to the local development server ("/__dev/command") instead of
// running halvix-cli; these are the request it sends and how the answer reads as a backend outcome.
#include "shell/core/CommandRunner.h"

#include <QByteArray>
#include <QJsonObject>
#include <QStringList>

#include <optional>

// {"arguments": [the argument strings]}
QByteArray sandboxCommandRequestBody(const QStringList& arguments);

// An answer with HTTP status 200 succeeds (status 0); anything else is status 1, with SANDBOX_UNSUPPORTED
// for 400 and SANDBOX_UNAVAILABLE otherwise. `httpStatus` is 0 or negative when no HTTP answer came.
CommandOutcome sandboxCommandOutcome(const std::optional<QJsonObject>& reply, int httpStatus);

// What a backend command answers in the sandbox client when there is no development server to ask.
CommandOutcome sandboxUnavailableOutcome();
