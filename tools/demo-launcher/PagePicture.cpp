#include "PagePicture.h"

#include <QHash>

#include <cstdlib>

namespace PagePicture {
namespace {

int distance(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// Anti-aliased text edges and subtle fills within this distance count as the colour itself.
constexpr int kNear = 40;

}  // namespace

double ink(const QImage& picture, const QRect& area) {
  const QRect inside = area & picture.rect();
  if (inside.isEmpty()) return 0;
  QHash<QRgb, int> counts;
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) ++counts[picture.pixel(x, y) | 0xFF000000u];
  QRgb background = 0;
  int most = -1;
  for (auto count = counts.cbegin(); count != counts.cend(); ++count) {
    if (count.value() > most) {
      most = count.value();
      background = count.key();
    }
  }
  int standing = 0;
  for (auto count = counts.cbegin(); count != counts.cend(); ++count)
    if (distance(count.key(), background) > kNear) standing += count.value();
  return double(standing) / (double(inside.width()) * inside.height());
}

int pixelsNear(const QImage& picture, const QRect& area, QRgb colour) {
  const QRect inside = area & picture.rect();
  int count = 0;
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) count += distance(picture.pixel(x, y), colour) < kNear ? 1 : 0;
  return count;
}

double changed(const QImage& before, const QImage& after, const QRect& area) {
  const QRect inside = area & before.rect() & after.rect();
  if (inside.isEmpty()) return 0;
  int different = 0;
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) different += before.pixel(x, y) != after.pixel(x, y) ? 1 : 0;
  return double(different) / (double(inside.width()) * inside.height());
}

}  // namespace PagePicture
