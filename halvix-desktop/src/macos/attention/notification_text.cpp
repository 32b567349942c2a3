#include "macos/attention/notification_text.hpp"

#include "protocol/utf8.hpp"

namespace halvix {
namespace {

bool is_control(char32_t c) { return c < 32 || (c >= 127 && c <= 159); }

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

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
