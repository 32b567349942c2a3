#pragma once
// How the settings rules run a backend command: shaped like the launcher's runCLI, so tests answer by hand.
#include "shell/core/CommandRunner.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

using CliRunCompletion = std::function<void(std::int32_t status, const std::optional<CliReply>& reply, const QString& code)>;
using CliRun = std::function<void(const QStringList& arguments, CliRunCompletion completion)>;
