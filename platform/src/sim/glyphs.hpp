#pragma once
// Glyphs of the desktop's interface font, so that captures show the texts a real screen shows: window
// titles, button titles, field values. The font is Noto Sans CJK SC (the launcher's font too), else DejaVu
// Sans; without either, captures show no text.
#include <cstdint>
#include <vector>

namespace plat::sim {

// One rendered glyph: 8-bit coverage, placed relative to the pen on the baseline.
struct Glyph {
  int left = 0;  // pixels right of the pen
  int top = 0;   // pixels above the baseline
  int width = 0;
  int rows = 0;
  int advance = 0;  // pixels the pen moves on
  std::vector<std::uint8_t> coverage;
};

// The glyph of a code point at a pixel size; nullptr without a font. Rendered glyphs are kept; thread-safe.
const Glyph* interface_glyph(char32_t code_point, int pixel_size);

}  // namespace plat::sim
