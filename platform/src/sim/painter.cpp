#include "painter.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "ax_model.hpp"
#include "glyphs.hpp"
#include "window_owner.hpp"

namespace plat::sim {
namespace {

constexpr double kTitleBarHeight = 28;
constexpr double kLargestTextPoints = 14;
constexpr double kTextInsetPoints = 8;

enum class Align { left, centre };

std::u32string code_points(std::string_view utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int length = lead < 0x80 ? 1 : lead >> 5 == 0x6 ? 2 : lead >> 4 == 0xE ? 3 : lead >> 3 == 0x1E ? 4 : 0;
    if (length == 0 || i + length > utf8.size()) {
      out += U'\uFFFD';
      ++i;
      continue;
    }
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out += c;
    i += length;
  }
  return out;
}

// Maps points to output pixels: pixel = (point - origin) * scale.
class Canvas {
 public:
  // `ground`: an opaque colour the whole area is filled with first; the pixels are then written once, not
  // cleared and painted over. Where one of the `covered` rectangles lies the ground is left out: an opaque
  // fill of that rectangle follows and writes every pixel there.
  // `storage`: memory to paint into; whatever it holds is overwritten.
  Canvas(std::uint32_t width, std::uint32_t height, Rect area, std::optional<Colour> ground,
         std::vector<std::uint8_t> storage, const std::vector<Rect>& covered = {})
      : origin_{area.x, area.y},
        sx_(area.width > 0 ? width / area.width : 0),
        sy_(area.height > 0 ? height / area.height : 0) {
    image_.width = width;
    image_.height = height;
    image_.rgba = std::move(storage);
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    if (!ground || ground->a != 255 || bytes == 0) {
      image_.rgba.assign(bytes, 0);
      if (ground) fill(area, *ground);
      return;
    }
    // One row of the colour, copied into place row by row: one pass over the memory instead of a clearing pass
    // and a painting pass.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 4);
    for (std::size_t i = 0; i < row.size(); i += 4) {
      row[i] = ground->r;
      row[i + 1] = ground->g;
      row[i + 2] = ground->b;
      row[i + 3] = 255;
    }
    image_.rgba.resize(bytes);  // storage of a dropped frame mostly has this size: nothing is cleared
    std::vector<PixelSpan> spans;
    for (const Rect& r : covered) {
      auto [x0, x1] = span(r.x - origin_.x, r.width, sx_, width);
      auto [y0, y1] = span(r.y - origin_.y, r.height, sy_, height);
      if (x0 < x1 && y0 < y1) spans.push_back({x0, x1, y0, y1});
    }
    std::sort(spans.begin(), spans.end(), [](const PixelSpan& a, const PixelSpan& b) { return a.x0 < b.x0; });
    for (std::uint32_t y = 0; y < height; ++y) {
      std::uint8_t* line = &image_.rgba[static_cast<std::size_t>(y) * width * 4];
      std::uint32_t x = 0;  // the ground is written up to here
      for (const PixelSpan& covering : spans) {
        if (y < covering.y0 || y >= covering.y1 || covering.x1 <= x) continue;
        if (covering.x0 > x) std::memcpy(line + x * 4, row.data(), (covering.x0 - x) * std::size_t{4});
        x = covering.x1;
      }
      if (x < width) std::memcpy(line + x * 4, row.data(), (width - x) * std::size_t{4});
    }
  }

  // Pixels whose centre lies inside the rectangle take the colour, blended by its alpha.
  void fill(const Rect& r, Colour colour, double opacity = 1.0) {
    auto [x0, x1] = span(r.x - origin_.x, r.width, sx_, image_.width);
    auto [y0, y1] = span(r.y - origin_.y, r.height, sy_, image_.height);
    double alpha = opacity * colour.a / 255.0;
    if (alpha <= 0 || x0 >= x1) return;
    if (alpha >= 1) {
      // Opaque fills are most of every frame: one row of the colour, copied into every row.
      const std::size_t row_bytes = static_cast<std::size_t>(x1 - x0) * 4;
      std::vector<std::uint8_t> row(row_bytes);
      for (std::size_t i = 0; i < row_bytes; i += 4) {
        row[i] = colour.r;
        row[i + 1] = colour.g;
        row[i + 2] = colour.b;
        row[i + 3] = 255;
      }
      for (auto y = y0; y < y1; ++y) {
        std::memcpy(&image_.rgba[(static_cast<std::size_t>(y) * image_.width + x0) * 4], row.data(), row_bytes);
      }
      return;
    }
    std::optional<BlendTable> table;
    for (auto y = y0; y < y1; ++y) {
      // One colour at one alpha: each channel's result depends only on the byte under it.
      if (!table) table.emplace(blend_table(colour, alpha));
      auto* p = &image_.rgba[(static_cast<std::size_t>(y) * image_.width + x0) * 4];
      for (auto x = x0; x < x1; ++x, p += 4) {
        p[0] = (*table)[0][p[0]];
        p[1] = (*table)[1][p[1]];
        p[2] = (*table)[2][p[2]];
        p[3] = 255;
      }
    }
  }

  void draw(const Rect& r, const Image& picture) {
    if (picture.width == 0 || picture.height == 0) return;
    auto [x0, x1] = span(r.x - origin_.x, r.width, sx_, image_.width);
    auto [y0, y1] = span(r.y - origin_.y, r.height, sy_, image_.height);
    for (auto y = y0; y < y1; ++y) {
      double py = ((y + 0.5) / sy_ + origin_.y - r.y) / r.height * picture.height;
      auto iy = std::min<std::uint32_t>(static_cast<std::uint32_t>(std::max(py, 0.0)), picture.height - 1);
      for (auto x = x0; x < x1; ++x) {
        double px = ((x + 0.5) / sx_ + origin_.x - r.x) / r.width * picture.width;
        auto ix = std::min<std::uint32_t>(static_cast<std::uint32_t>(std::max(px, 0.0)), picture.width - 1);
        const auto* p = &picture.rgba[(static_cast<std::size_t>(iy) * picture.width + ix) * 4];
        blend(x, y, p[0], p[1], p[2], p[3] / 255.0);
      }
    }
  }

  // One line of text inside the rectangle, vertically centred, clipped to it.
  void text(const Rect& r, std::string_view utf8, Colour colour, Align align, double opacity) {
    auto [x0, x1] = span(r.x - origin_.x, r.width, sx_, image_.width);
    auto [y0, y1] = span(r.y - origin_.y, r.height, sy_, image_.height);
    const int size = static_cast<int>(std::lround(std::min(kLargestTextPoints, r.height * 0.6) * sy_));
    if (size < 6 || x1 <= x0 || y1 <= y0) return;
    const std::u32string line = code_points(utf8);
    std::vector<const Glyph*> glyphs;
    int width = 0;
    for (char32_t c : line) {
      const Glyph* glyph = interface_glyph(c, size);
      if (!glyph) return;
      glyphs.push_back(glyph);
      width += glyph->advance;
    }
    const int inset = static_cast<int>(std::lround(kTextInsetPoints * sx_));
    int pen = static_cast<int>(x0) + inset;
    if (align == Align::centre) pen = std::max(pen, static_cast<int>(x0 + x1 - width) / 2);
    // Capital letters are about 0.7 of the size high: centre them.
    const int baseline = static_cast<int>(y0 + y1) / 2 + static_cast<int>(std::lround(size * 0.35));
    for (const Glyph* glyph : glyphs) {
      for (int gy = 0; gy < glyph->rows; ++gy) {
        const int y = baseline - glyph->top + gy;
        if (y < static_cast<int>(y0) || y >= static_cast<int>(y1)) continue;
        for (int gx = 0; gx < glyph->width; ++gx) {
          const int x = pen + glyph->left + gx;
          if (x < static_cast<int>(x0) || x >= static_cast<int>(x1)) continue;
          const std::uint8_t coverage = glyph->coverage[static_cast<std::size_t>(gy) * glyph->width + gx];
          if (coverage) blend(x, y, colour.r, colour.g, colour.b, opacity * coverage / 255.0);
        }
      }
      pen += glyph->advance;
    }
  }

  Image take() { return std::move(image_); }

 private:
  struct PixelSpan {
    std::uint32_t x0, x1, y0, y1;  // columns [x0, x1) of rows [y0, y1)
  };

  static std::pair<std::uint32_t, std::uint32_t> span(double start, double length, double scale, std::uint32_t limit) {
    auto first = std::ceil(start * scale - 0.5);
    auto last = std::ceil((start + length) * scale - 0.5);
    auto clamp = [&](double v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0, static_cast<double>(limit))); };
    return {clamp(first), clamp(last)};
  }

  static std::uint8_t mix(std::uint8_t under, std::uint8_t over, double alpha) {
    return static_cast<std::uint8_t>(std::lround(under * (1 - alpha) + over * alpha));
  }

  // For each channel, the blended value of every byte that can lie under the colour.
  using BlendTable = std::array<std::array<std::uint8_t, 256>, 3>;
  static BlendTable blend_table(Colour colour, double alpha) {
    BlendTable table;
    const std::uint8_t over[3] = {colour.r, colour.g, colour.b};
    for (int channel = 0; channel < 3; ++channel) {
      for (int under = 0; under < 256; ++under) {
        table[channel][under] = mix(static_cast<std::uint8_t>(under), over[channel], alpha);
      }
    }
    return table;
  }

  void blend(std::uint32_t x, std::uint32_t y, std::uint8_t r, std::uint8_t g, std::uint8_t b, double alpha) {
    auto* p = &image_.rgba[(static_cast<std::size_t>(y) * image_.width + x) * 4];
    p[0] = mix(p[0], r, alpha);
    p[1] = mix(p[1], g, alpha);
    p[2] = mix(p[2], b, alpha);
    p[3] = 255;
  }

  Point origin_;
  double sx_;
  double sy_;
  Image image_;
};

Colour element_colour(const AxNode& node) {
  auto role = node.attributes.find("AXRole");
  std::string name = role != node.attributes.end() && role->second.value && role->second.value->string()
                         ? *role->second.value->string()
                         : "";
  if (name == "AXButton") return {58, 122, 254, 255};
  if (name == "AXTextField" || name == "AXTextArea" || name == "AXSecureTextField") return {255, 255, 255, 255};
  if (name == "AXStaticText") return {90, 90, 96, 255};
  return {214, 214, 218, 255};
}

const std::string* string_attribute(const AxNode& node, const char* name) {
  auto found = node.attributes.find(name);
  return found != node.attributes.end() && found->second.value ? found->second.value->string() : nullptr;
}

// What the element shows as text: a button its title, a field its value (a password field bullets, never
// its value), static text its value.
void paint_element_text(Canvas& canvas, const AxNode& node, const Rect& frame, double opacity) {
  const std::string* role = string_attribute(node, "AXRole");
  const std::string* subrole = string_attribute(node, "AXSubrole");
  const std::string name = role ? *role : "";
  const bool secure = name == "AXSecureTextField" || (subrole && *subrole == "AXSecureTextField");
  if (name == "AXButton") {
    if (auto title = string_attribute(node, "AXTitle")) {
      canvas.text(frame, *title, {255, 255, 255, 255}, Align::centre, opacity);
    }
  } else if (name == "AXTextField" || name == "AXTextArea" || secure) {
    const std::string* value = string_attribute(node, "AXValue");
    if (!value) return;
    std::string shown;
    if (secure) {
      for (std::size_t n = code_points(*value).size(); n > 0; --n) shown += "\u2022";
    }
    canvas.text(frame, secure ? shown : *value, {28, 28, 32, 255}, Align::left, opacity);
  } else if (name == "AXStaticText") {
    if (auto value = string_attribute(node, "AXValue")) {
      canvas.text(frame, *value, {244, 244, 248, 255}, Align::left, opacity);
    }
  } else if (auto title = string_attribute(node, "AXTitle")) {
    canvas.text(frame, *title, {28, 28, 32, 255}, Align::left, opacity);
  }
}

void paint_window_content(Canvas& canvas, State& state, const WindowState& window) {
  double opacity = window.alpha;
  if (window.image) {
    canvas.draw(window.bounds, *window.image);
    return;
  }
  canvas.fill(window.bounds, window.fill, opacity);
  Rect title_bar{window.bounds.x, window.bounds.y, window.bounds.width, std::min(kTitleBarHeight, window.bounds.height)};
  canvas.fill(title_bar, Colour{0, 0, 0, 24}, opacity);
  const AxNode* window_node =
      window.ax_node.empty() ? nullptr : find_node(state, AxElement{window.pid, window.ax_node});
  const std::string* title = window_node ? string_attribute(*window_node, "AXTitle") : nullptr;
  if (!title && window.title) title = &*window.title;
  if (title) canvas.text(title_bar, *title, {60, 60, 66, 255}, Align::centre, opacity);
  if (!window_node) return;
  for (const auto& id : subtree(state, window.pid, window.ax_node)) {
    auto* node = find_node(state, AxElement{window.pid, id});
    if (id == window.ax_node || !node) continue;
    if (auto frame = node_frame(*node)) {
      canvas.fill(*frame, element_colour(*node), opacity);
      paint_element_text(canvas, *node, *frame, opacity);
    }
  }
}

}  // namespace

Image paint_display(State& state, const DisplayState& display, const std::vector<std::uint32_t>& excluded_windows,
                    std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> storage) {
  auto painted = [&](const WindowState& window) {
    return !window.raw_entry && window_on_screen(state, window) &&
           std::find(excluded_windows.begin(), excluded_windows.end(), window.id) == excluded_windows.end();
  };
  // Windows whose fill hides everything under them.
  std::vector<Rect> covered;
  for (const auto& window : state.windows) {
    if (painted(window) && !window.image && window.alpha >= 1 && window.fill.a == 255) covered.push_back(window.bounds);
  }
  Canvas canvas(width, height, display.bounds, display.background, std::move(storage), covered);
  for (auto it = state.windows.rbegin(); it != state.windows.rend(); ++it) {
    if (painted(*it)) paint_window_content(canvas, state, *it);
  }
  return canvas.take();
}

Image paint_window(State& state, const WindowState& window, std::uint32_t width, std::uint32_t height,
                   std::vector<std::uint8_t> storage) {
  Canvas canvas(width, height, window.bounds, std::nullopt, std::move(storage));
  paint_window_content(canvas, state, window);
  return canvas.take();
}

}  // namespace plat::sim
