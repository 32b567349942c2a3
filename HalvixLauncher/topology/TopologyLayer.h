#pragma once
// A part of the diagram that changes rarely, painted once into an image and replayed on later frames while
// its key stays the same. The image covers the part's area on whole device pixels with the painter's
// sub-pixel offset kept, so a replayed frame puts every pixel where painting it afresh would.
#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRectF>

#include <functional>

class QPainter;

class TopologyLayer {
 public:
  // Draws into `target` what `paint` draws within `area` (the target's coordinates), painting it afresh only
  // when `key`, the area or the target's device transform or opacity changed. `paint` draws in the target's
  // coordinates, starting at the target's opacity, onto a transparent image; Porter-Duff "over" is associative,
  // so the replay composes like the direct drawing.
  void draw(QPainter& target, const QRectF& area, const QByteArray& key, const std::function<void(QPainter&)>& paint);

  // For a layer whose painting covers its whole area with opaque pixels (a background): its replay copies the
  // pixels instead of blending them, which gives the same result and is a plain copy of lines when the target
  // has the image's format.
  void setOpaque(bool opaque) { opaque_ = opaque; }

 private:
  bool opaque_ = false;
  QByteArray key_;
  QImage image_;
};

// Builds a layer's key from the values its drawing depends on.
class TopologyLayerKey {
 public:
  TopologyLayerKey& operator<<(double v);
  TopologyLayerKey& operator<<(int v);
  TopologyLayerKey& operator<<(const QString& v);
  QByteArray bytes() const { return bytes_; }

 private:
  QByteArray bytes_;
};
