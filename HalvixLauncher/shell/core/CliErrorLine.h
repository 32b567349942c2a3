#pragma once
// halvix-cli reports a failure as a line "halvix: CODE: message", CODE being an upper-case letter followed by
// at most 79 of "A"-"Z", "0"-"9" and "_".
#include <QByteArray>
#include <QString>

#include <optional>

// The code of the first such line in the output. Output that is not valid UTF-8 holds none.
std::optional<QString> firstCliErrorCode(const QByteArray& output);

// The code a backend run ends with: the first error line's code, else "UPDATE_FAILED".
QString cliErrorCodeOrUpdateFailed(const QByteArray& output);
