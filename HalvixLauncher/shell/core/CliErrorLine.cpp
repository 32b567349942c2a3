#include "shell/core/CliErrorLine.h"

#include <QStringDecoder>

namespace {

constexpr std::string_view kPrefix = "halvix: ";
constexpr qsizetype kMaxCodeLength = 80;

bool isValidUtf8(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = decoder.decode(bytes);
  return !decoder.hasError();
}

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isCodeChar(char c) { return isUpper(c) || (c >= '0' && c <= '9') || c == '_'; }

// Where a line starts after the terminator ending at `i` (exclusive), or -1 when no terminator ends there.
// Line terminators are those of the platform's multi-line anchors: LF, VT, FF, CR, NEL, LS and PS.
qsizetype lineStartAfterTerminator(const QByteArray& text, qsizetype i) {
  const char c = text[i];
  if (c == '\n' || c == '\v' || c == '\f' || c == '\r') return i + 1;
  const auto byte = [&](qsizetype k) { return static_cast<unsigned char>(text[k]); };
  if (byte(i) == 0xC2 && i + 1 < text.size() && byte(i + 1) == 0x85) return i + 2;
  if (byte(i) == 0xE2 && i + 2 < text.size() && byte(i + 1) == 0x80 && (byte(i + 2) == 0xA8 || byte(i + 2) == 0xA9)) {
    return i + 3;
  }
  return -1;
}

std::optional<QString> codeAtLineStart(const QByteArray& text, qsizetype start) {
  if (!QByteArrayView(text).sliced(start).startsWith(QByteArrayView(kPrefix.data(), kPrefix.size()))) {
    return std::nullopt;
  }
  const qsizetype codeStart = start + static_cast<qsizetype>(kPrefix.size());
  if (codeStart >= text.size() || !isUpper(text[codeStart])) return std::nullopt;
  qsizetype end = codeStart + 1;
  while (end < text.size() && isCodeChar(text[end])) ++end;
  if (end - codeStart > kMaxCodeLength || end >= text.size() || text[end] != ':') return std::nullopt;
  return QString::fromLatin1(text.sliced(codeStart, end - codeStart));
}

}  // namespace

std::optional<QString> firstCliErrorCode(const QByteArray& output) {
  if (!isValidUtf8(output)) return std::nullopt;
  qsizetype start = 0;
  while (start < output.size()) {
    if (auto code = codeAtLineStart(output, start)) return code;
    qsizetype next = -1;
    for (qsizetype i = start; i < output.size() && next < 0; ++i) next = lineStartAfterTerminator(output, i);
    if (next < 0) break;
    start = next;
  }
  return std::nullopt;
}

QString cliErrorCodeOrUpdateFailed(const QByteArray& output) {
  return firstCliErrorCode(output).value_or(QStringLiteral("UPDATE_FAILED"));
}
