// UTF-8 checks shared by the reader, the command line and identity reads.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace halvix {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view text);

// Decodes the sequence at text[at] and advances `at`; only for valid UTF-8.
char32_t decode_utf8(std::string_view text, std::size_t& at);
void append_utf8(std::string& out, char32_t code_point);

// UTF-16 code units of valid UTF-8 text.
std::u16string utf8_to_utf16(std::string_view text);

// The first `count` Unicode scalar values of the text (all of it when shorter). Never splits a sequence, even
// in text that is not valid UTF-8.
std::string_view leading_scalars(std::string_view text, std::size_t count);

// Unicode white space: the White_Space property.
bool is_white_space(char32_t c);

// True when the text holds nothing but Unicode white space (or nothing at all).
bool is_blank(std::string_view text);

}  // namespace halvix
