#include "glyphs.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <mutex>
#include <string_view>
#include <utility>

namespace plat::sim {
namespace {

constexpr const char* kNotoSansCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr std::string_view kSimplifiedChinese = "Noto Sans CJK SC";

bool is_family(FT_Face face, std::string_view family) { return face->family_name && family == face->family_name; }

class Font {
 public:
  Font() {
    if (FT_Init_FreeType(&library_) != 0) return;
    face_ = open(kNotoSansCjk, kSimplifiedChinese);
    if (!face_) face_ = open(kDejaVuSans, {});
  }
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const Glyph* glyph(char32_t code_point, int pixel_size) {
    std::lock_guard lock(mutex_);
    if (!face_) return nullptr;
    auto key = std::make_pair(code_point, pixel_size);
    if (auto found = cache_.find(key); found != cache_.end()) return &found->second;
    Glyph glyph;
    if (FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixel_size)) == 0 &&
        FT_Load_Char(face_, code_point, FT_LOAD_RENDER) == 0) {
      const FT_GlyphSlot slot = face_->glyph;
      glyph.left = slot->bitmap_left;
      glyph.top = slot->bitmap_top;
      glyph.width = static_cast<int>(slot->bitmap.width);
      glyph.rows = static_cast<int>(slot->bitmap.rows);
      glyph.advance = static_cast<int>(slot->advance.x >> 6);
      glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * glyph.rows);
      for (int y = 0; y < glyph.rows; ++y) {
        const unsigned char* row = slot->bitmap.buffer + static_cast<std::ptrdiff_t>(y) * slot->bitmap.pitch;
        std::copy(row, row + glyph.width, glyph.coverage.begin() + static_cast<std::ptrdiff_t>(y) * glyph.width);
      }
    }
    return &cache_.emplace(key, std::move(glyph)).first->second;
  }

 private:
  // The face of the family asked for (a collection holds several), else the file's first face.
  FT_Face open(const char* path, std::string_view family) {
    FT_Face face = nullptr;
    if (FT_New_Face(library_, path, 0, &face) != 0) return nullptr;
    for (FT_Long index = 1; !family.empty() && !is_family(face, family) && index < face->num_faces; ++index) {
      FT_Face next = nullptr;
      if (FT_New_Face(library_, path, index, &next) != 0) break;
      if (is_family(next, family)) {
        FT_Done_Face(face);
        face = next;
      } else {
        FT_Done_Face(next);
      }
    }
    return face;
  }

  std::mutex mutex_;
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  std::map<std::pair<char32_t, int>, Glyph> cache_;
};

}  // namespace

const Glyph* interface_glyph(char32_t code_point, int pixel_size) {
  static Font* font = new Font();  // lives until exit: painting threads may outlast static destruction
  return font->glyph(code_point, pixel_size);
}

}  // namespace plat::sim
