#include "topology/TopologyDots.h"

#include <QPainter>

#include <cmath>

namespace {

// A stamp's disc sits this many whole pixels (plus its quarter-pixel phase) from the image's corner.
int margin(double radius)
{
  return int(std::ceil(radius)) + 1;
}

} // namespace

const QImage& TopologyDots::stamp(const Key& key)
{
  auto found = stamps_.find(key);
  if (found != stamps_.end())
    return *found;
  if (stamps_.size() > 1024)
    stamps_.clear();  // colours or sizes keep changing (a resize, an appearance switch): start over
  const int m = margin(key.radius);
  QImage image(2 * m + 1, 2 * m + 1, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter q(&image);
    q.setRenderHint(QPainter::Antialiasing);
    q.setPen(Qt::NoPen);
    q.setBrush(QColor::fromRgb(key.rgb));
    q.drawEllipse(QPointF(m + key.phaseX / 4.0, m + key.phaseY / 4.0), key.radius, key.radius);
  }
  return *stamps_.insert(key, image);
}

void TopologyDots::draw(QPainter& p, QPointF centre, double radius, const QColor& colour)
{
  const QTransform device = p.deviceTransform();
  if (device.type() > QTransform::TxScale || device.m11() <= 0 || device.m11() != device.m22()) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(centre, radius, radius);
    p.restore();
    return;
  }
  if (colour.alpha() == 0 || p.opacity() == 0)
    return;
  // The centre on quarter device pixels: whole pixels place the stamp, the rest picks its phase.
  const QPointF at = device.map(centre);
  const long qx = std::lround(at.x() * 4), qy = std::lround(at.y() * 4);
  const long wholeX = qx >> 2, wholeY = qy >> 2;  // floor division for negative places too
  const Key key{colour.rgb(), radius * device.m11(), int(qx - wholeX * 4), int(qy - wholeY * 4)};
  const int m = margin(key.radius);
  if (cull_ && &p == cullPainter_ && !cull_->intersects(QRect(int(wholeX) - m, int(wholeY) - m, 2 * m + 1, 2 * m + 1)))
    return;
  const QImage& image = stamp(key);

  // One untransformed blit in device pixels, at the colour's alpha times the painter's opacity. A painter that
  // only moves by whole pixels (every one at scale 1) blits there as it stands; any other is given the identity
  // in device pixels for the blit.
  const double opacity = p.opacity();
  p.setOpacity(opacity * colour.alphaF());
  if (device.type() <= QTransform::TxTranslate && device.dx() == std::floor(device.dx()) &&
      device.dy() == std::floor(device.dy())) {
    p.drawImage(QPoint(int(wholeX - long(device.dx())) - m, int(wholeY - long(device.dy())) - m), image);
  } else {
    const QTransform world = p.worldTransform();
    p.setWorldTransform(device.inverted() * world);
    p.drawImage(QPoint(int(wholeX) - m, int(wholeY) - m), image);
    p.setWorldTransform(world);
  }
  p.setOpacity(opacity);
}
