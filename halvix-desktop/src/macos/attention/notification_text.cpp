#include "macos/attention/notification_text.hpp"

#include "protocol/utf8.hpp"

namespace halvix {
namespace {

bool is_control(char32_t c) { return c < 32 || (c >= 127 && c <= 159); }

}  // namespace

std::string clip_notification_text(std::string_view text, std::size_t limit) {
  std::string out;
  std::size_t kept = 0;
  bool blank_pending = false;
  for (std::size_t at = 0; at < text.size() && kept < limit;) {
    char32_t c = decode_utf8(text, at);
    if (is_control(c)) c = U' ';
    if (is_white_space(c)) {
      blank_pending = !out.empty();
      continue;
    }
    if (blank_pending) {
      out.push_back(' ');
      blank_pending = false;
      if (++kept == limit) break;
    }
    append_utf8(out, c);
    ++kept;
  }
  return out;
}

}  // namespace halvix
