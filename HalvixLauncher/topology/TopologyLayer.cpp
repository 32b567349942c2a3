#include "topology/TopologyLayer.h"

#include <QPaintEngine>
#include <QPainter>

#include <cmath>
#include <cstring>

#include "kit/PaintProbe.h"

void TopologyLayer::draw(QPainter& target, const QRectF& area, const QByteArray& key,
                         const std::function<void(QPainter&)>& paint)
{
  const QTransform device = target.deviceTransform();
  if (device.type() > QTransform::TxScale || device.m11() <= 0 || device.m22() <= 0 || area.isEmpty()) {
    paint(target);  // rotated, sheared or mirrored painters (none here) and empty areas draw directly
    return;
  }
  const double scale = device.m11();
  const QRectF mapped = device.mapRect(area);
  const QRect pixels(QPoint(int(std::floor(mapped.left())), int(std::floor(mapped.top()))),
                     QPoint(int(std::ceil(mapped.right())) - 1, int(std::ceil(mapped.bottom())) - 1));
  // The caller's key and the placement together hold everything that moves the image's pixels: the caller's
  // values, the device rectangle and the painter's sub-pixel offset.
  const Placement placement{pixels, scale, device.m22(), device.dx(), device.dy()};
  if (PaintProbe::isProbe(target)) {
    // Measured, not painted: the layer is one call, its key the fingerprint. Its own state stays as it was.
    Fingerprint print;
    print << QByteArrayView(key) << pixels.x() << pixels.y() << pixels.width() << pixels.height() << scale
          << device.m22() << device.dx() << device.dy();
    PaintProbe::addCall(target, print.result(), pixels);
    return;
  }
  const bool kept = key == key_ && placement == placement_;
  const bool unsettled = settledOnly_ && !kept && !(key == lastKey_ && placement == lastPlacement_);
  lastKey_ = key;
  lastPlacement_ = placement;
  if (unsettled) {
    target.save();
    paint(target);
    target.restore();
    return;
  }
  // An opaque layer is kept in the target's own format where that is one Qt blits as it is (a window's backing
  // store has no alpha channel): replaying it is then a copy of lines, not a blend of every pixel in Qt's span
  // blender, which also wakes its thread pool.
  const QImage::Format format = opaque_ && target.paintEngine() && target.paintEngine()->paintDevice() &&
                                        target.paintEngine()->paintDevice()->devType() == QInternal::Image &&
                                        static_cast<QImage*>(target.paintEngine()->paintDevice())->format() ==
                                            QImage::Format_RGB32
                                    ? QImage::Format_RGB32
                                    : QImage::Format_ARGB32_Premultiplied;
  if (!kept || image_.isNull() || image_.format() != format) {
    if (image_.size() != pixels.size() || image_.format() != format)
      image_ = QImage(pixels.size(), format);  // else reused: no new pages to touch
    if (!opaque_)
      image_.fill(Qt::transparent);  // an opaque layer's painting covers every pixel
    image_.setDevicePixelRatio(scale);
    QPainter painter(&image_);
    painter.setRenderHints(target.renderHints());
    painter.setWorldTransform(QTransform(1, 0, 0, device.m22() / scale, (device.dx() - pixels.x()) / scale,
                                         (device.dy() - pixels.y()) / scale));
    paint(painter);
    painter.end();
    image_.setDevicePixelRatio(1);  // replayed in device pixels
    key_ = key;
    placement_ = placement;
  }
  // One untransformed blit in device pixels: the world matrix chosen so the device matrix is the identity.
  target.save();
  target.setWorldTransform(device.inverted() * target.worldTransform());
  if (opaque_)
    target.setCompositionMode(QPainter::CompositionMode_Source);
  target.drawImage(QPoint(pixels.x(), pixels.y()), image_);
  target.restore();
}

void TopologyLayerKey::add(std::uint64_t v)
{
  first_ = (first_ ^ v) * 0x100000001B3ull;
  first_ ^= first_ >> 29;
  second_ = (second_ + v) * 0xBF58476D1CE4E5B9ull;
  second_ ^= second_ >> 31;
}

TopologyLayerKey& TopologyLayerKey::operator<<(double v)
{
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  add(bits);
  return *this;
}

TopologyLayerKey& TopologyLayerKey::operator<<(int v)
{
  add(std::uint64_t(std::int64_t(v)));
  return *this;
}

TopologyLayerKey& TopologyLayerKey::operator<<(const QString& v)
{
  *this << int(v.size());
  // Four characters at a time.
  const QChar* text = v.constData();
  qsizetype i = 0;
  for (; i + 4 <= v.size(); i += 4) {
    std::uint64_t chunk;
    std::memcpy(&chunk, text + i, sizeof chunk);
    add(chunk);
  }
  std::uint64_t rest = 0;
  std::memcpy(&rest, text + i, std::size_t(v.size() - i) * sizeof(char16_t));
  add(rest);
  return *this;
}

QByteArray TopologyLayerKey::bytes() const
{
  QByteArray key(2 * sizeof(std::uint64_t), Qt::Uninitialized);
  std::memcpy(key.data(), &first_, sizeof first_);
  std::memcpy(key.data() + sizeof first_, &second_, sizeof second_);
  return key;
}
