#include "support/ScreenText.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace testing_support {
namespace {

int distance(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// Pixels nearer the ink than the ground: the strokes.
std::vector<bool> strokes(const QImage& image, QRgb ink, QRgb ground) {
  std::vector<bool> marked(std::size_t(image.width()) * std::size_t(image.height()));
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      marked[std::size_t(y) * std::size_t(image.width()) + std::size_t(x)] = distance(line[x], ink) < distance(line[x], ground);
  }
  return marked;
}

QRgb commonest(const QImage& image, const QRect& area) {
  QHash<QRgb, int> counts;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y) & 0xFFFFFF];
  QRgb best = 0;
  int most = -1;
  for (auto it = counts.begin(); it != counts.end(); ++it) {
    if (it.value() > most) {
      most = it.value();
      best = it.key();
    }
  }
  return best | 0xFF000000;
}

}  // namespace

std::optional<QPoint> findText(const QImage& screen, const QString& text, const QFont& font, const QRect& area,
                               const QColor& ink) {
  if (screen.isNull()) return std::nullopt;
  const QImage ground = screen.convertToFormat(QImage::Format_RGB32);
  const QRect bounds = area.intersected(ground.rect());
  if (bounds.isEmpty()) return std::nullopt;
  const QColor groundColour = QColor::fromRgb(commonest(ground, bounds));
  const double alpha = ink.alphaF();
  const QRgb inkOnGround = qRgb(int(groundColour.red() * (1 - alpha) + ink.red() * alpha),
                                int(groundColour.green() * (1 - alpha) + ink.green() * alpha),
                                int(groundColour.blue() * (1 - alpha) + ink.blue() * alpha));

  const QFontMetrics metrics(font);
  QImage written(metrics.horizontalAdvance(text) + 2, metrics.height(), QImage::Format_RGB32);
  written.fill(groundColour);
  {
    QPainter painter(&written);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QPoint(1, metrics.ascent()), text);
  }
  const std::vector<bool> model = strokes(written, inkOnGround, groundColour.rgb());
  const std::vector<bool> seen = strokes(ground, inkOnGround, groundColour.rgb());
  std::vector<QPoint> marks;
  for (int y = 0; y < written.height(); ++y)
    for (int x = 0; x < written.width(); ++x)
      if (model[std::size_t(y) * std::size_t(written.width()) + std::size_t(x)]) marks.emplace_back(x, y);
  if (marks.empty()) return std::nullopt;

  // The place where nearly all of the text's strokes are found and little else; anti-aliasing may differ by a
  // pixel at the edges of the strokes.
  const auto at = [&](int x, int y) { return seen[std::size_t(y) * std::size_t(ground.width()) + std::size_t(x)]; };
  const int allowed = int(marks.size()) / 5;
  int bestScore = -1;
  QPoint best;
  for (int top = bounds.top(); top + written.height() <= bounds.bottom() + 1; ++top) {
    for (int left = bounds.left(); left + written.width() <= bounds.right() + 1; ++left) {
      // Most places are given up after a few pixels.
      int misses = 0;
      for (const QPoint& mark : marks) {
        misses += !at(left + mark.x(), top + mark.y());
        if (misses > allowed) break;
      }
      if (misses > allowed) continue;
      int extra = 0;
      for (int y = 0; y < written.height(); ++y)
        for (int x = 0; x < written.width(); ++x)
          extra += at(left + x, top + y) && !model[std::size_t(y) * std::size_t(written.width()) + std::size_t(x)];
      const int score = int(marks.size()) - misses - extra;
      if (extra <= allowed && score > bestScore) {
        bestScore = score;
        best = QPoint(left + written.width() / 2, top + written.height() / 2);
      }
    }
  }
  if (bestScore < 0) return std::nullopt;
  return best;
}

}  // namespace testing_support
